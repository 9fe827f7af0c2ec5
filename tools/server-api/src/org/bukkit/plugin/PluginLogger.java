package org.bukkit.plugin;

import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;

/** A plugin's logger: the server's log, each message tagged with the plugin's name. */
public class PluginLogger extends Logger {
    private final String pluginName;

    public PluginLogger(Plugin context) {
        super(context.getClass().getCanonicalName(), null);
        pluginName = "[" + context.getDescription().getName() + "] ";
        setParent(context.getServer().getLogger());
        setLevel(Level.ALL);
    }

    @Override
    public void log(LogRecord logRecord) {
        logRecord.setMessage(pluginName + logRecord.getMessage());
        super.log(logRecord);
    }
}
