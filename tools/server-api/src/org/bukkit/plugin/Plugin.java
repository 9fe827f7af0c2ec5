package org.bukkit.plugin;

import java.io.File;
import java.util.logging.Logger;

import org.bukkit.Server;
import org.bukkit.command.CommandExecutor;

/**
 * A loaded plugin. Every plugin is a command executor: a command it declares runs the plugin's own
 * onCommand until the plugin sets another executor, as on real servers.
 */
public interface Plugin extends CommandExecutor {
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
