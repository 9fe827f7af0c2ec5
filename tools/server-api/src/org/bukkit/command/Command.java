package org.bukkit.command;

/** A named console and chat command. */
public abstract class Command {
    private final String name;
    private String description = "";
    private String usageMessage;

    protected Command(String name) {
        this.name = name;
        this.usageMessage = "/" + name;
    }

    public abstract boolean execute(CommandSender sender, String commandLabel, String[] args);

    public String getName() {
        return name;
    }

    public String getDescription() {
        return description;
    }

    public Command setDescription(String text) {
        description = text == null ? "" : text;
        return this;
    }

    public String getUsage() {
        return usageMessage;
    }

    public Command setUsage(String usage) {
        usageMessage = usage == null ? "" : usage;
        return this;
    }
}
