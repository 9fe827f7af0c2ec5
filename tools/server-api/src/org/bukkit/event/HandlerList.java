package org.bukkit.event;

import java.util.ArrayList;
import java.util.List;

import org.bukkit.plugin.Plugin;
import org.bukkit.plugin.RegisteredListener;

/** The handlers of one event class, in priority order (registration order within a priority). */
public class HandlerList {
    private final List<RegisteredListener> listeners = new ArrayList<RegisteredListener>();

    public synchronized void register(RegisteredListener listener) {
        int at = listeners.size();
        while (at > 0 && listeners.get(at - 1).getPriority().compareTo(listener.getPriority()) > 0) {
            at--;
        }
        listeners.add(at, listener);
    }

    public synchronized void unregister(Plugin plugin) {
        for (int i = listeners.size() - 1; i >= 0; i--) {
            if (listeners.get(i).getPlugin() == plugin) {
                listeners.remove(i);
            }
        }
    }

    public synchronized RegisteredListener[] getRegisteredListeners() {
        return listeners.toArray(new RegisteredListener[0]);
    }
}
