package org.bukkit.event;

/** The order in which handlers run, lowest first. */
public enum EventPriority {
    LOWEST,
    LOW,
    NORMAL,
    HIGH,
    HIGHEST,
    MONITOR
}
