package org.bukkit.event;

/** Something that happened on the server; each concrete event keeps its handlers in a static list. */
public abstract class Event {
    public abstract HandlerList getHandlers();

    public String getEventName() {
        return getClass().getSimpleName();
    }
}
