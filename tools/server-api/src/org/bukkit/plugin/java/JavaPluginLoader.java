package org.bukkit.plugin.java;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.logging.Level;

import org.bukkit.Server;
import org.bukkit.event.Event;
import org.bukkit.event.EventException;
import org.bukkit.event.EventHandler;
import org.bukkit.event.Listener;
import org.bukkit.plugin.EventExecutor;
import org.bukkit.plugin.InvalidDescriptionException;
import org.bukkit.plugin.InvalidPluginException;
import org.bukkit.plugin.Plugin;
import org.bukkit.plugin.PluginDescriptionFile;
import org.bukkit.plugin.RegisteredListener;

/** Loads plugin jars by their plugin.yml, enables and disables them, and finds their listener methods. */
public final class JavaPluginLoader {
    private final Server server;

    public JavaPluginLoader(Server instance) {
        server = instance;
    }

    public PluginDescriptionFile getPluginDescription(File file) throws InvalidDescriptionException {
        try (JarFile jar = new JarFile(file)) {
            JarEntry entry = jar.getJarEntry("plugin.yml");
            if (entry == null) {
                throw new InvalidDescriptionException("Jar does not contain plugin.yml");
            }
            try (InputStream stream = jar.getInputStream(entry)) {
                return new PluginDescriptionFile(stream);
            }
        } catch (IOException e) {
            throw new InvalidDescriptionException(e, "cannot read " + file);
        }
    }

    /** Loads the plugin's main class and makes the plugin; it is not enabled yet. */
    public Plugin loadPlugin(File file) throws InvalidPluginException {
        PluginDescriptionFile description;
        try {
            description = getPluginDescription(file);
        } catch (InvalidDescriptionException e) {
            throw new InvalidPluginException(e);
        }
        File dataFolder = new File(file.getParentFile(), description.getName());
        if (dataFolder.exists() && !dataFolder.isDirectory()) {
            throw new InvalidPluginException("Projected datafolder: '" + dataFolder + "' for "
                    + description.getFullName() + " (" + file + ") exists and is not a directory");
        }
        URLClassLoader classLoader;
        try {
            classLoader = new URLClassLoader(new URL[] {file.toURI().toURL()}, getClass().getClassLoader());
        } catch (IOException e) {
            throw new InvalidPluginException(e);
        }
        try {
            Class<? extends JavaPlugin> mainClass =
                    Class.forName(description.getMain(), true, classLoader).asSubclass(JavaPlugin.class);
            JavaPlugin plugin = mainClass.getDeclaredConstructor().newInstance();
            plugin.init(server, description, dataFolder, file, classLoader);
            return plugin;
        } catch (ClassNotFoundException e) {
            closeQuietly(classLoader);
            throw new InvalidPluginException("Cannot find main class `" + description.getMain() + "'");
        } catch (ClassCastException e) {
            closeQuietly(classLoader);
            throw new InvalidPluginException("main class `" + description.getMain() + "' does not extend JavaPlugin");
        } catch (ReflectiveOperationException | LinkageError | RuntimeException e) {
            closeQuietly(classLoader);
            throw new InvalidPluginException(e);
        }
    }

    public void enablePlugin(Plugin plugin) {
        if (plugin.isEnabled()) {
            return;
        }
        plugin.getLogger().info("Enabling " + plugin.getDescription().getFullName());
        try {
            ((JavaPlugin) plugin).setEnabled(true);
        } catch (Throwable t) {
            server.getLogger().log(Level.SEVERE, "Error occurred while enabling "
                    + plugin.getDescription().getFullName() + " (Is it up to date?)", t);
        }
    }

    public void disablePlugin(Plugin plugin) {
        if (!plugin.isEnabled()) {
            return;
        }
        plugin.getLogger().info("Disabling " + plugin.getDescription().getFullName());
        try {
            ((JavaPlugin) plugin).setEnabled(false);
        } catch (Throwable t) {
            server.getLogger().log(Level.SEVERE, "Error occurred while disabling "
                    + plugin.getDescription().getFullName() + " (Is it up to date?)", t);
        }
        ClassLoader loader = ((JavaPlugin) plugin).getClassLoader();
        if (loader instanceof URLClassLoader) {
            closeQuietly((URLClassLoader) loader);
        }
    }

    /**
     * The listener's public @EventHandler methods that take one event, by event class. A method
     * of another shape is reported and skipped.
     */
    public Map<Class<? extends Event>, Set<RegisteredListener>> createRegisteredListeners(Listener listener,
            final Plugin plugin) {
        Map<Class<? extends Event>, Set<RegisteredListener>> result =
                new HashMap<Class<? extends Event>, Set<RegisteredListener>>();
        for (final Method method : listener.getClass().getMethods()) {
            EventHandler handler = method.getAnnotation(EventHandler.class);
            if (handler == null || method.isBridge() || method.isSynthetic()) {
                continue;
            }
            Class<?>[] parameters = method.getParameterTypes();
            if (parameters.length != 1 || !Event.class.isAssignableFrom(parameters[0])) {
                plugin.getLogger().severe(plugin.getDescription().getFullName()
                        + " attempted to register an invalid EventHandler method signature \"" + method
                        + "\" in " + listener.getClass());
                continue;
            }
            // The listener class need not be public; its handler methods are called all the same.
            method.setAccessible(true);
            final Class<? extends Event> eventClass = parameters[0].asSubclass(Event.class);
            EventExecutor executor = new EventExecutor() {
                @Override
                public void execute(Listener target, Event event) throws EventException {
                    if (!eventClass.isAssignableFrom(event.getClass())) {
                        return;
                    }
                    try {
                        method.invoke(target, event);
                    } catch (InvocationTargetException e) {
                        throw new EventException(e.getCause());
                    } catch (IllegalAccessException e) {
                        throw new EventException(e);
                    }
                }
            };
            Set<RegisteredListener> set = result.get(eventClass);
            if (set == null) {
                set = new HashSet<RegisteredListener>();
                result.put(eventClass, set);
            }
            set.add(new RegisteredListener(listener, executor, handler.priority(), plugin, handler.ignoreCancelled()));
        }
        return result;
    }

    private static void closeQuietly(URLClassLoader loader) {
        try {
            loader.close();
        } catch (IOException e) {
            // The jar stays open until the JVM ends; nothing else to do.
        }
    }
}
