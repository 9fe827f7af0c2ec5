package org.bukkit.plugin.java;

import java.io.File;
import java.util.logging.Logger;

import org.bukkit.Server;
import org.bukkit.command.Command;
import org.bukkit.command.CommandSender;
import org.bukkit.command.PluginCommand;
import org.bukkit.plugin.Plugin;
import org.bukkit.plugin.PluginDescriptionFile;
import org.bukkit.plugin.PluginLogger;

/** The base of every plugin: its main class extends this and has a public no-argument constructor. */
public abstract class JavaPlugin implements Plugin {
    private boolean isEnabled;
    private Server server;
    private File file;
    private File dataFolder;
    private ClassLoader classLoader;
    private PluginDescriptionFile description;
    private Logger logger;

    public JavaPlugin() {}

    /** Declines: the command then shows its usage. */
    @Override
    public boolean onCommand(CommandSender sender, Command command, String label, String[] args) {
        return false;
    }

    /** Called by the loader right after construction, before anything else. */
    final void init(Server server, PluginDescriptionFile description, File dataFolder, File file,
            ClassLoader classLoader) {
        this.server = server;
        this.description = description;
        this.dataFolder = dataFolder;
        this.file = file;
        this.classLoader = classLoader;
        this.logger = new PluginLogger(this);
    }

    @Override
    public final File getDataFolder() {
        return dataFolder;
    }

    @Override
    public final Server getServer() {
        return server;
    }

    @Override
    public final Logger getLogger() {
        return logger;
    }

    @Override
    public final PluginDescriptionFile getDescription() {
        return description;
    }

    @Override
    public final String getName() {
        return description.getName();
    }

    @Override
    public final boolean isEnabled() {
        return isEnabled;
    }

    protected final File getFile() {
        return file;
    }

    protected final ClassLoader getClassLoader() {
        return classLoader;
    }

    protected final void setEnabled(boolean enabled) {
        if (isEnabled != enabled) {
            isEnabled = enabled;
            if (enabled) {
                onEnable();
            } else {
                onDisable();
            }
        }
    }

    /** The command of this name that this plugin declared, or null. */
    public PluginCommand getCommand(String name) {
        PluginCommand command = server.getPluginCommand(name.toLowerCase(java.util.Locale.ROOT));
        return command != null && command.getPlugin() == this ? command : null;
    }

    @Override
    public void onLoad() {}

    @Override
    public void onEnable() {}

    @Override
    public void onDisable() {}

    @Override
    public String toString() {
        return description.getFullName();
    }
}
