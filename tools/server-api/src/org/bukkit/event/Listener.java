package org.bukkit.event;

/** Marks a class whose {@link EventHandler} methods receive events. */
public interface Listener {}
