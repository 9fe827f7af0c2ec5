package org.bukkit.event.player;

import org.bukkit.entity.Player;
import org.bukkit.event.Event;

/** An event about one player. */
public abstract class PlayerEvent extends Event {
    protected Player player;

    public PlayerEvent(Player who) {
        player = who;
    }

    public final Player getPlayer() {
        return player;
    }
}
