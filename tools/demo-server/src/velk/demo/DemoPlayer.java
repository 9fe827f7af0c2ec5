package velk.demo;

import java.net.InetSocketAddress;

import org.bukkit.Server;
import org.bukkit.entity.Player;

/** A player joined through the console's "join" command; there is no game client behind it. */
final class DemoPlayer implements Player {
    private final BukkitHost server;
    private final String name;
    private final InetSocketAddress address;
    private final long firstPlayed;
    private final long lastPlayed;
    private volatile int level;
    private volatile int totalExperience;

    DemoPlayer(BukkitHost server, String name, InetSocketAddress address, long firstPlayed, long lastPlayed) {
        this.server = server;
        this.name = name;
        this.address = address;
        this.firstPlayed = firstPlayed;
        this.lastPlayed = lastPlayed;
    }

    @Override
    public String getName() {
        return name;
    }

    @Override
    public String getDisplayName() {
        return name;
    }

    @Override
    public InetSocketAddress getAddress() {
        return address;
    }

    @Override
    public int getLevel() {
        return level;
    }

    @Override
    public void setLevel(int level) {
        this.level = Math.max(0, level);
    }

    @Override
    public void giveExp(int amount) {
        totalExperience = Math.max(0, totalExperience + amount);
    }

    @Override
    public int getTotalExperience() {
        return totalExperience;
    }

    @Override
    public void kickPlayer(String message) {
        server.disconnect(this, message == null ? "Kicked from server" : message);
    }

    /** Messages go to the player's game client, which this demo does not have. */
    @Override
    public void sendMessage(String message) {}

    @Override
    public void sendMessage(String[] messages) {}

    @Override
    public Server getServer() {
        return server;
    }

    @Override
    public boolean isOnline() {
        return server.getPlayerExact(name) == this;
    }

    @Override
    public boolean hasPlayedBefore() {
        return lastPlayed > 0;
    }

    @Override
    public long getFirstPlayed() {
        return firstPlayed;
    }

    @Override
    public long getLastPlayed() {
        return lastPlayed;
    }

    @Override
    public Player getPlayer() {
        return isOnline() ? this : null;
    }

    @Override
    public String toString() {
        return "DemoPlayer{name=" + name + "}";
    }
}
