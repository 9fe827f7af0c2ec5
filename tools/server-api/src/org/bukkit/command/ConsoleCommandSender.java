package org.bukkit.command;

/** The server's own console. */
public interface ConsoleCommandSender extends CommandSender {}
