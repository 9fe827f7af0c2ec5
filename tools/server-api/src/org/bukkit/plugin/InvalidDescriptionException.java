package org.bukkit.plugin;

/** A plugin.yml that lacks what a plugin needs, or cannot be read. */
public class InvalidDescriptionException extends Exception {
    private static final long serialVersionUID = 1L;

    public InvalidDescriptionException(String message) {
        super(message);
    }

    public InvalidDescriptionException(Throwable cause, String message) {
        super(message, cause);
    }
}
