package org.bukkit;

import java.util.logging.Logger;

import org.bukkit.command.ConsoleCommandSender;
import org.bukkit.plugin.PluginManager;
import org.bukkit.scheduler.BukkitScheduler;

/** Static access to the one running server. */
public final class Bukkit {
    private static volatile Server server;

    private Bukkit() {}

    public static Server getServer() {
        return server;
    }

    /** Set once by the server at start-up; a second server in the same process is refused. */
    public static void setServer(Server running) {
        if (server != null) {
            throw new UnsupportedOperationException("Cannot redefine singleton Server");
        }
        server = running;
    }

    public static String getName() {
        return server.getName();
    }

    public static String getVersion() {
        return server.getVersion();
    }

    public static String getBukkitVersion() {
        return server.getBukkitVersion();
    }

    public static int getMaxPlayers() {
        return server.getMaxPlayers();
    }

    public static PluginManager getPluginManager() {
        return server.getPluginManager();
    }

    public static BukkitScheduler getScheduler() {
        return server.getScheduler();
    }

    public static int broadcastMessage(String message) {
        return server.broadcastMessage(message);
    }

    public static ConsoleCommandSender getConsoleSender() {
        return server.getConsoleSender();
    }

    public static Logger getLogger() {
        return server.getLogger();
    }
}
