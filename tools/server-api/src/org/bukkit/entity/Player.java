package org.bukkit.entity;

import java.net.InetSocketAddress;

import org.bukkit.OfflinePlayer;
import org.bukkit.command.CommandSender;

/** A player who is online. */
public interface Player extends CommandSender, OfflinePlayer {
    @Override
    String getName();

    String getDisplayName();

    InetSocketAddress getAddress();

    int getLevel();

    void setLevel(int level);

    void giveExp(int amount);

    int getTotalExperience();

    void kickPlayer(String message);
}
