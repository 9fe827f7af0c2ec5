package org.bukkit.command;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;

import org.bukkit.plugin.Plugin;

/** Makes the commands a plugin's description declares. */
public final class PluginCommandYamlParser {
    private PluginCommandYamlParser() {}

    public static List<Command> parse(Plugin plugin) {
        List<Command> commands = new ArrayList<Command>();
        for (Map.Entry<String, Map<String, Object>> entry : plugin.getDescription().getCommands().entrySet()) {
            PluginCommand command = new PluginCommand(entry.getKey(), plugin);
            Object description = entry.getValue().get("description");
            Object usage = entry.getValue().get("usage");
            if (description != null) {
                command.setDescription(description.toString());
            }
            if (usage != null) {
                command.setUsage(usage.toString());
            }
            commands.add(command);
        }
        return commands;
    }
}
