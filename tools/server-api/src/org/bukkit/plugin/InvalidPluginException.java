package org.bukkit.plugin;

/** A plugin archive that cannot be loaded. */
public class InvalidPluginException extends Exception {
    private static final long serialVersionUID = 1L;

    public InvalidPluginException(String message) {
        super(message);
    }

    public InvalidPluginException(Throwable cause) {
        super(cause);
    }
}
