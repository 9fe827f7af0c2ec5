package org.bukkit.plugin;

import org.bukkit.event.Event;
import org.bukkit.event.Listener;

/** The server's plugins and the delivery of events to their listeners. */
public interface PluginManager {
    Plugin getPlugin(String name);

    Plugin[] getPlugins();

    boolean isPluginEnabled(Plugin plugin);

    void enablePlugin(Plugin plugin);

    void disablePlugin(Plugin plugin);

    void disablePlugins();

    void callEvent(Event event);

    void registerEvents(Listener listener, Plugin plugin);
}
