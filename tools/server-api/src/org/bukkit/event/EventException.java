package org.bukkit.event;

/** A handler failed while an event was delivered. */
public class EventException extends Exception {
    private static final long serialVersionUID = 1L;

    public EventException(Throwable cause) {
        super(cause);
    }
}
