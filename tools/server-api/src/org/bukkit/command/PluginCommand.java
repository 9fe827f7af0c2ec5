package org.bukkit.command;

import org.bukkit.plugin.Plugin;

/** A command a plugin declares in its plugin.yml. */
public final class PluginCommand extends Command {
    private final Plugin owningPlugin;
    private CommandExecutor executor;

    protected PluginCommand(String name, Plugin owner) {
        super(name);
        this.owningPlugin = owner;
        this.executor = owner;
    }

    /** Runs the executor; a command without one, or whose executor declines, shows its usage. */
    @Override
    public boolean execute(CommandSender sender, String commandLabel, String[] args) {
        if (!owningPlugin.isEnabled()) {
            return false;
        }
        boolean success = executor != null && executor.onCommand(sender, this, commandLabel, args);
        if (!success && !getUsage().isEmpty()) {
            for (String line : getUsage().replace("<command>", commandLabel).split("\n")) {
                sender.sendMessage(line);
            }
        }
        return success;
    }

    public void setExecutor(CommandExecutor executor) {
        this.executor = executor;
    }

    public CommandExecutor getExecutor() {
        return executor;
    }

    public Plugin getPlugin() {
        return owningPlugin;
    }
}
