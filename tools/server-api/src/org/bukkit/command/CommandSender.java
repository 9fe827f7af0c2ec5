package org.bukkit.command;

import org.bukkit.Server;

/** Whoever runs a command: a player or the console. */
public interface CommandSender {
    void sendMessage(String message);

    void sendMessage(String[] messages);

    Server getServer();

    String getName();
}
