package org.bukkit.plugin;

import java.io.File;
import java.util.logging.Logger;

import org.bukkit.Server;

/** A loaded plugin. */
public interface Plugin {
    File getDataFolder();

    PluginDescriptionFile getDescription();

    Server getServer();

    Logger getLogger();

    String getName();

    boolean isEnabled();

    void onLoad();

    void onEnable();

    void onDisable();
}
