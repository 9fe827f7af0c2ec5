package org.bukkit;

import org.bukkit.entity.Player;

/** A player the server knows of, online or not. */
public interface OfflinePlayer {
    String getName();

    boolean isOnline();

    boolean hasPlayedBefore();

    /** Milliseconds since the epoch; 0 for a player never seen before. */
    long getFirstPlayed();

    /** Milliseconds since the epoch; 0 for a player never seen before. */
    long getLastPlayed();

    Player getPlayer();
}
