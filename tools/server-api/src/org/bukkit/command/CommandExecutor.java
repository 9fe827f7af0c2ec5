package org.bukkit.command;

/** Runs a command; false makes the server show the command's usage. */
public interface CommandExecutor {
    boolean onCommand(CommandSender sender, Command command, String label, String[] args);
}
