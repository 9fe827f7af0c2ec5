package velk.demo;

import java.io.File;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.UnknownHostException;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Collections;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.ThreadLocalRandom;
import java.util.logging.Level;
import java.util.logging.Logger;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.bukkit.Server;
import org.bukkit.command.CommandSender;
import org.bukkit.command.ConsoleCommandSender;
import org.bukkit.command.PluginCommand;
import org.bukkit.entity.Player;
import org.bukkit.event.player.PlayerJoinEvent;
import org.bukkit.event.player.PlayerLevelChangeEvent;
import org.bukkit.event.player.PlayerQuitEvent;
import org.bukkit.plugin.PluginManager;
import org.bukkit.scheduler.BukkitScheduler;

/**
 * The server as plugins see it, with the demo's pretend players: the console's "join", "quit" and
 * "level" commands stand in for game clients. Players and plugins are changed on the main thread
 * only; the player list may be read from any thread.
 */
final class BukkitHost implements Server {
    static final String BUKKIT_VERSION = DemoServer.VERSION + "-R0.1-SNAPSHOT";

    private static final Pattern IPV4 = Pattern.compile("(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})");
    private static final Pattern IPV6 = Pattern.compile("\\[([0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*)\\]");

    private final Console console;
    private final ServerConfig config;
    private final Logger logger;
    private final ConsoleSender consoleSender;
    private final DemoScheduler scheduler;
    private final DemoPluginManager pluginManager;
    private final Map<String, PluginCommand> commands = new HashMap<>();
    /** Online players by lower-case name, in the order they joined; guarded by itself. */
    private final Map<String, DemoPlayer> online = new LinkedHashMap<>();
    /** When each player seen since start-up joined first and last (milliseconds since the epoch). */
    private final Map<String, Long> firstJoins = new HashMap<>();
    private final Map<String, Long> lastJoins = new HashMap<>();
    private int nextEntityId = 1;

    BukkitHost(Console console, ServerConfig config) {
        this.console = console;
        this.config = config;
        this.logger = ConsoleLog.logger(console);
        this.consoleSender = new ConsoleSender(this, console);
        this.scheduler = new DemoScheduler(logger);
        this.pluginManager = new DemoPluginManager(this, logger);
    }

    void loadPlugins(File folder) {
        pluginManager.loadPlugins(folder);
    }

    void enablePlugins() {
        pluginManager.enablePlugins();
    }

    void shutdown() {
        pluginManager.disablePlugins();
        scheduler.shutdown();
    }

    void tick() {
        scheduler.tick();
    }

    void registerCommand(PluginCommand command) {
        String name = command.getName().toLowerCase(Locale.ROOT);
        if (commands.containsKey(name)) {
            logger.warning("Command '" + name + "' of " + command.getPlugin().getName()
                    + " is already taken; it is not registered");
            return;
        }
        commands.put(name, command);
    }

    /**
     * Runs a plugin command typed on the console. Returns false when no plugin declares the
     * command, so the server's own commands answer it.
     */
    boolean dispatchPluginCommand(String name, String[] args) {
        PluginCommand command = commands.get(name.toLowerCase(Locale.ROOT));
        if (command == null) {
            return false;
        }
        try {
            command.execute(consoleSender, name, args);
        } catch (Throwable t) {
            logger.log(Level.SEVERE, "Unhandled exception executing command '" + name + "' in plugin "
                    + command.getPlugin().getDescription().getFullName(), t);
        }
        return true;
    }

    String pluginList() {
        List<String> names = new ArrayList<>();
        for (org.bukkit.plugin.Plugin plugin : pluginManager.getPlugins()) {
            names.add(plugin.getName());
        }
        return "Plugins (" + names.size() + "): " + String.join(", ", names);
    }

    // --- the demo's players

    /** "join NAME [IP:PORT]": a player logs in; without an address, from 127.0.0.1 on some port. */
    void join(String name, String addressText) {
        InetSocketAddress address = addressText == null ? loopbackClient() : parseAddress(addressText);
        if (address == null) {
            console.info("Usage: join <name> [<ip>:<port>]");
            return;
        }
        String key = name.toLowerCase(Locale.ROOT);
        if (getPlayerExact(name) != null) {
            console.info(name + " is already online");
            return;
        }
        long now = System.currentTimeMillis();
        firstJoins.putIfAbsent(key, now);
        // A player never seen before has no last join time: 0, as on a real server.
        Long previous = lastJoins.put(key, now);
        DemoPlayer player = new DemoPlayer(this, name, address, firstJoins.get(key), previous == null ? 0 : previous);
        console.info(name + "[" + address + "] logged in with entity id " + nextEntityId++
                + " at ([world]0.5, 64.0, 0.5)");
        synchronized (online) {
            online.put(key, player);
        }
        PlayerJoinEvent event = new PlayerJoinEvent(player, "§e" + name + " joined the game");
        pluginManager.callEvent(event);
        announce(event.getJoinMessage());
    }

    /** "quit NAME": the player leaves. */
    void quit(String name) {
        DemoPlayer player = onlinePlayer(name);
        if (player != null) {
            disconnect(player, "Disconnected");
        }
    }

    /** "level NAME N": the player reaches experience level N. */
    void level(String name, String levelText) {
        long level = Commands.parseCount(levelText, Integer.MAX_VALUE);
        if (level < 0) {
            console.info("Usage: level <name> <level>");
            return;
        }
        DemoPlayer player = onlinePlayer(name);
        if (player == null) {
            return;
        }
        int oldLevel = player.getLevel();
        player.setLevel((int) level);
        console.info("Set " + player.getName() + "'s level to " + level);
        if (oldLevel != level) {
            pluginManager.callEvent(new PlayerLevelChangeEvent(player, oldLevel, (int) level));
        }
    }

    /** Ends an online player's connection; quit handlers still see the player as online. */
    void disconnect(DemoPlayer player, String reason) {
        if (!player.isOnline()) {
            return;
        }
        console.info(player.getName() + " lost connection: " + reason);
        PlayerQuitEvent event = new PlayerQuitEvent(player, "§e" + player.getName() + " left the game");
        pluginManager.callEvent(event);
        synchronized (online) {
            online.remove(player.getName().toLowerCase(Locale.ROOT));
        }
        announce(event.getQuitMessage());
    }

    /** Disconnects the players connected from this IP address (as typed or as the server prints it). */
    void disconnectAddress(String ip, String reason) {
        for (Player player : players()) {
            InetSocketAddress address = player.getAddress();
            if (address != null && address.getAddress() != null
                    && (address.getAddress().getHostAddress().equals(ip) || address.getHostString().equals(ip))) {
                disconnect((DemoPlayer) player, reason);
            }
        }
    }

    /** "There are N of a max of M players online: A, B" */
    String listLine() {
        List<String> names = new ArrayList<>();
        for (Player player : players()) {
            names.add(player.getName());
        }
        return "There are " + names.size() + " of a max of " + config.maxPlayers + " players online: "
                + String.join(", ", names);
    }

    private DemoPlayer onlinePlayer(String name) {
        DemoPlayer player = (DemoPlayer) getPlayerExact(name);
        if (player == null) {
            console.info("That player cannot be found");
        }
        return player;
    }

    private void announce(String message) {
        if (message != null && !message.isEmpty()) {
            console.info(ConsoleLog.stripColours(message));
        }
    }

    /** 127.0.0.1 on an ephemeral port, without a host name, so it prints as "/127.0.0.1:PORT". */
    private static InetSocketAddress loopbackClient() {
        try {
            InetAddress loopback = InetAddress.getByAddress(new byte[] {127, 0, 0, 1});
            return new InetSocketAddress(loopback, ThreadLocalRandom.current().nextInt(49152, 65536));
        } catch (UnknownHostException e) {
            throw new IllegalStateException(e);
        }
    }

    /** "IP:PORT" with a literal IPv4 address or a bracketed IPv6 one; never a host name to look up. */
    static InetSocketAddress parseAddress(String text) {
        int colon = text.lastIndexOf(':');
        if (colon <= 0) {
            return null;
        }
        long port = Commands.parseCount(text.substring(colon + 1), 65535);
        String host = text.substring(0, colon);
        Matcher v4 = IPV4.matcher(host);
        Matcher v6 = IPV6.matcher(host);
        String literal;
        if (v4.matches()) {
            for (int group = 1; group <= 4; group++) {
                if (Integer.parseInt(v4.group(group)) > 255) {
                    return null;
                }
            }
            literal = host;
        } else if (v6.matches()) {
            literal = v6.group(1);
        } else {
            return null;
        }
        if (port < 0) {
            return null;
        }
        try {
            return new InetSocketAddress(InetAddress.getByName(literal), (int) port);
        } catch (UnknownHostException | RuntimeException e) {
            return null;
        }
    }

    // --- Server

    @Override
    public String getName() {
        return "VelkDemo";
    }

    @Override
    public String getVersion() {
        return "git-VelkDemo-1 (MC: " + DemoServer.VERSION + ")";
    }

    @Override
    public String getBukkitVersion() {
        return BUKKIT_VERSION;
    }

    /** The online players in the order they joined; for the demo's own use, in every generation. */
    private List<Player> players() {
        synchronized (online) {
            return new ArrayList<Player>(online.values());
        }
    }

    /**
     * Which generation of getOnlinePlayers a plugin finds, from -Dvelk.demo.onlinePlayers: "array"
     * plays a server before 1.7.10, "collection" one from 1.7.10 on; by default both forms answer.
     * On a real server the other form does not exist and a call to it fails to link, which is what
     * the missing form throws here.
     */
    private static boolean offers(String generation) {
        String only = System.getProperty("velk.demo.onlinePlayers");
        return only == null || only.isEmpty() || only.equals(generation);
    }

    /** The interface of servers from 1.7.10 on. */
    @Override
    public Collection<? extends Player> getOnlinePlayers() {
        if (!offers("collection")) {
            throw new NoSuchMethodError("org.bukkit.Server.getOnlinePlayers()Ljava/util/Collection;");
        }
        return Collections.unmodifiableList(players());
    }

    /** The interface of servers before 1.7.10; the build renames this to getOnlinePlayers. */
    @Override
    public Player[] getOnlinePlayersAsArray() {
        if (!offers("array")) {
            throw new NoSuchMethodError("org.bukkit.Server.getOnlinePlayers()[Lorg/bukkit/entity/Player;");
        }
        return players().toArray(new Player[0]);
    }

    @Override
    public int getMaxPlayers() {
        return config.maxPlayers;
    }

    @Override
    public Player getPlayerExact(String name) {
        synchronized (online) {
            return online.get(name.toLowerCase(Locale.ROOT));
        }
    }

    @Override
    public PluginManager getPluginManager() {
        return pluginManager;
    }

    @Override
    public BukkitScheduler getScheduler() {
        return scheduler;
    }

    @Override
    public PluginCommand getPluginCommand(String name) {
        return commands.get(name.toLowerCase(Locale.ROOT));
    }

    @Override
    public boolean dispatchCommand(CommandSender sender, String commandLine) {
        String[] words = commandLine.strip().split("\\s+");
        PluginCommand command = commands.get(words[0].toLowerCase(Locale.ROOT));
        if (command == null) {
            return false;
        }
        return command.execute(sender, words[0], java.util.Arrays.copyOfRange(words, 1, words.length));
    }

    @Override
    public int broadcastMessage(String message) {
        console.info(ConsoleLog.stripColours(message));
        synchronized (online) {
            return online.size();
        }
    }

    @Override
    public ConsoleCommandSender getConsoleSender() {
        return consoleSender;
    }

    @Override
    public Logger getLogger() {
        return logger;
    }
}
