package org.bukkit.scheduler;

import org.bukkit.plugin.Plugin;

/**
 * Runs plugin tasks. Synchronous tasks run on the server's main thread on a later tick (a tick is
 * 50 ms); asynchronous ones run on a worker thread and must not touch the server's state.
 */
public interface BukkitScheduler {
    BukkitTask runTask(Plugin plugin, Runnable task);

    BukkitTask runTaskLater(Plugin plugin, Runnable task, long delay);

    BukkitTask runTaskTimer(Plugin plugin, Runnable task, long delay, long period);

    BukkitTask runTaskAsynchronously(Plugin plugin, Runnable task);

    BukkitTask runTaskLaterAsynchronously(Plugin plugin, Runnable task, long delay);

    void cancelTask(int taskId);

    void cancelTasks(Plugin plugin);
}
