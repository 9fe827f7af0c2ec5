package velk.demo;

import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.logging.Level;
import java.util.logging.Logger;

import org.bukkit.command.Command;
import org.bukkit.command.PluginCommand;
import org.bukkit.command.PluginCommandYamlParser;
import org.bukkit.event.Event;
import org.bukkit.event.EventException;
import org.bukkit.event.HandlerList;
import org.bukkit.event.Listener;
import org.bukkit.plugin.InvalidDescriptionException;
import org.bukkit.plugin.InvalidPluginException;
import org.bukkit.plugin.Plugin;
import org.bukkit.plugin.PluginDescriptionFile;
import org.bukkit.plugin.PluginManager;
import org.bukkit.plugin.RegisteredListener;
import org.bukkit.plugin.java.JavaPluginLoader;

/**
 * The plugins in plugins/: loaded by their plugin.yml at start-up, enabled once the world is
 * ready, disabled at stop, and the delivery of events to their listeners. A plugin that fails to
 * load, enable or handle an event is reported on the console; the server carries on.
 */
final class DemoPluginManager implements PluginManager {
    private final BukkitHost server;
    private final Logger logger;
    private final JavaPluginLoader loader;
    private final Map<String, Plugin> plugins = new LinkedHashMap<>();
    private final Set<HandlerList> usedHandlerLists = new LinkedHashSet<>();

    DemoPluginManager(BukkitHost server, Logger logger) {
        this.server = server;
        this.logger = logger;
        this.loader = new JavaPluginLoader(server);
    }

    /** Loads every plugins/*.jar in name order and registers the commands the plugins declare. */
    void loadPlugins(File folder) {
        if (!folder.isDirectory() && !folder.mkdirs()) {
            return;
        }
        File[] jars = folder.listFiles((dir, name) -> name.endsWith(".jar"));
        if (jars == null) {
            return;
        }
        Arrays.sort(jars);
        for (File jar : jars) {
            String where = "Could not load '" + folder.getName() + File.separator + jar.getName() + "' in folder '"
                    + folder.getName() + "'";
            try {
                PluginDescriptionFile description = loader.getPluginDescription(jar);
                String key = description.getName().toLowerCase(Locale.ROOT);
                if (plugins.containsKey(key)) {
                    logger.severe("Ambiguous plugin name `" + description.getName() + "' for files `" + jar
                            + "' and `" + plugins.get(key).getName() + "'");
                    continue;
                }
                Plugin plugin = loader.loadPlugin(jar);
                plugins.put(key, plugin);
                plugin.getLogger().info("Loading " + description.getFullName());
                plugin.onLoad();
                for (Command command : PluginCommandYamlParser.parse(plugin)) {
                    server.registerCommand((PluginCommand) command);
                }
            } catch (InvalidDescriptionException | InvalidPluginException e) {
                logger.log(Level.SEVERE, where, e);
            } catch (Throwable t) {
                logger.log(Level.SEVERE, where + " (Is it up to date?)", t);
            }
        }
    }

    void enablePlugins() {
        for (Plugin plugin : getPlugins()) {
            enablePlugin(plugin);
        }
    }

    @Override
    public Plugin getPlugin(String name) {
        return plugins.get(name.toLowerCase(Locale.ROOT));
    }

    @Override
    public Plugin[] getPlugins() {
        return plugins.values().toArray(new Plugin[0]);
    }

    @Override
    public boolean isPluginEnabled(Plugin plugin) {
        return plugin != null && plugins.containsValue(plugin) && plugin.isEnabled();
    }

    @Override
    public void enablePlugin(Plugin plugin) {
        loader.enablePlugin(plugin);
    }

    @Override
    public void disablePlugin(Plugin plugin) {
        if (!plugin.isEnabled()) {
            return;
        }
        loader.disablePlugin(plugin);
        server.getScheduler().cancelTasks(plugin);
        for (HandlerList list : usedHandlerLists) {
            list.unregister(plugin);
        }
    }

    /** In reverse order of loading, so a plugin goes before those it was loaded after. */
    @Override
    public void disablePlugins() {
        List<Plugin> reversed = new ArrayList<>(plugins.values());
        java.util.Collections.reverse(reversed);
        for (Plugin plugin : reversed) {
            disablePlugin(plugin);
        }
    }

    @Override
    public void callEvent(Event event) {
        for (RegisteredListener registration : event.getHandlers().getRegisteredListeners()) {
            Plugin plugin = registration.getPlugin();
            if (!plugin.isEnabled()) {
                continue;
            }
            try {
                registration.callEvent(event);
            } catch (EventException e) {
                logger.log(Level.SEVERE, "Could not pass event " + event.getEventName() + " to "
                        + plugin.getDescription().getFullName(), e.getCause());
            } catch (Throwable t) {
                logger.log(Level.SEVERE, "Could not pass event " + event.getEventName() + " to "
                        + plugin.getDescription().getFullName(), t);
            }
        }
    }

    @Override
    public void registerEvents(Listener listener, Plugin plugin) {
        if (!plugin.isEnabled()) {
            throw new IllegalStateException("Plugin attempted to register " + listener + " while not enabled");
        }
        for (Map.Entry<Class<? extends Event>, Set<RegisteredListener>> entry
                : loader.createRegisteredListeners(listener, plugin).entrySet()) {
            HandlerList list = handlerList(entry.getKey());
            for (RegisteredListener registration : entry.getValue()) {
                list.register(registration);
            }
            usedHandlerLists.add(list);
        }
    }

    /** The list an event class keeps its handlers in: its own static getHandlerList or a superclass's. */
    private static HandlerList handlerList(Class<? extends Event> eventClass) {
        for (Class<?> type = eventClass; type != null && Event.class.isAssignableFrom(type);
                type = type.getSuperclass()) {
            try {
                Method method = type.getDeclaredMethod("getHandlerList");
                if (Modifier.isStatic(method.getModifiers())) {
                    method.setAccessible(true);
                    return (HandlerList) method.invoke(null);
                }
            } catch (NoSuchMethodException e) {
                // Look further up.
            } catch (ReflectiveOperationException e) {
                throw new IllegalStateException("Cannot read the handler list of " + eventClass.getName(), e);
            }
        }
        throw new IllegalStateException("Unable to find handler list for event " + eventClass.getName()
                + ". Static getHandlerList method required!");
    }
}
