package velk.demo;

import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Predicate;
import java.util.logging.Level;
import java.util.logging.Logger;

import org.bukkit.plugin.Plugin;
import org.bukkit.scheduler.BukkitScheduler;
import org.bukkit.scheduler.BukkitTask;

/**
 * Plugin tasks. Synchronous ones run on the main thread in {@link #tick()}, which the server calls
 * once per tick (50 ms); asynchronous ones run on worker threads. Tasks may be scheduled from any
 * thread.
 */
final class DemoScheduler implements BukkitScheduler {
    static final long TICK_MILLIS = 50;

    private final Logger logger;
    private final AtomicInteger ids = new AtomicInteger();
    private final Object lock = new Object();
    /** Every task not yet finished or cancelled; asynchronous ones leave it when they have run. */
    private final List<Task> pending = new ArrayList<>();
    private final ScheduledExecutorService workers;
    private long currentTick;

    DemoScheduler(Logger logger) {
        this.logger = logger;
        AtomicInteger threads = new AtomicInteger();
        workers = Executors.newScheduledThreadPool(2, runnable -> {
            Thread thread = new Thread(runnable, "Craft Scheduler Thread - " + threads.incrementAndGet());
            thread.setDaemon(true);
            return thread;
        });
    }

    private final class Task implements BukkitTask {
        final int id = ids.incrementAndGet();
        final Plugin owner;
        final Runnable body;
        final boolean sync;
        final long period;
        long dueTick;
        volatile boolean cancelled;
        volatile ScheduledFuture<?> future;

        Task(Plugin owner, Runnable body, boolean sync, long period) {
            this.owner = owner;
            this.body = body;
            this.sync = sync;
            this.period = period;
        }

        @Override
        public int getTaskId() {
            return id;
        }

        @Override
        public Plugin getOwner() {
            return owner;
        }

        @Override
        public boolean isSync() {
            return sync;
        }

        @Override
        public void cancel() {
            cancelTask(id);
        }

        void runGuarded() {
            if (cancelled) {
                return;
            }
            try {
                body.run();
            } catch (Throwable t) {
                logger.log(Level.WARNING, "Task #" + id + " for " + owner.getDescription().getFullName()
                        + " generated an exception", t);
            }
        }
    }

    /** Runs the synchronous tasks that are due; main thread only. */
    void tick() {
        List<Task> due = new ArrayList<>();
        synchronized (lock) {
            currentTick++;
            for (Iterator<Task> it = pending.iterator(); it.hasNext();) {
                Task task = it.next();
                if (task.cancelled) {
                    it.remove();
                } else if (task.sync && task.dueTick <= currentTick) {
                    due.add(task);
                    if (task.period > 0) {
                        task.dueTick = currentTick + task.period;
                    } else {
                        it.remove();
                    }
                }
            }
        }
        for (Task task : due) {
            task.runGuarded();
        }
    }

    void shutdown() {
        workers.shutdownNow();
    }

    private Task schedule(Plugin plugin, Runnable body, boolean sync, long delay, long period) {
        if (plugin == null) {
            throw new IllegalArgumentException("Plugin cannot be null");
        }
        if (body == null) {
            throw new IllegalArgumentException("Task cannot be null");
        }
        if (!plugin.isEnabled()) {
            throw new IllegalStateException("Plugin attempted to register task while disabled");
        }
        Task task = new Task(plugin, body, sync, period);
        long ticks = Math.max(1, delay);
        synchronized (lock) {
            task.dueTick = currentTick + ticks;
            pending.add(task);
        }
        if (!sync) {
            task.future = workers.schedule(() -> {
                task.runGuarded();
                synchronized (lock) {
                    pending.remove(task);
                }
            }, ticks * TICK_MILLIS, TimeUnit.MILLISECONDS);
        }
        return task;
    }

    @Override
    public BukkitTask runTask(Plugin plugin, Runnable task) {
        return schedule(plugin, task, true, 0, 0);
    }

    @Override
    public BukkitTask runTaskLater(Plugin plugin, Runnable task, long delay) {
        return schedule(plugin, task, true, delay, 0);
    }

    @Override
    public BukkitTask runTaskTimer(Plugin plugin, Runnable task, long delay, long period) {
        return schedule(plugin, task, true, delay, Math.max(1, period));
    }

    @Override
    public BukkitTask runTaskAsynchronously(Plugin plugin, Runnable task) {
        return schedule(plugin, task, false, 0, 0);
    }

    @Override
    public BukkitTask runTaskLaterAsynchronously(Plugin plugin, Runnable task, long delay) {
        return schedule(plugin, task, false, delay, 0);
    }

    @Override
    public void cancelTask(int taskId) {
        cancelWhere(task -> task.id == taskId);
    }

    @Override
    public void cancelTasks(Plugin plugin) {
        cancelWhere(task -> task.owner == plugin);
    }

    private void cancelWhere(Predicate<Task> match) {
        List<Task> cancelled = new ArrayList<>();
        synchronized (lock) {
            for (Iterator<Task> it = pending.iterator(); it.hasNext();) {
                Task task = it.next();
                if (match.test(task)) {
                    task.cancelled = true;
                    cancelled.add(task);
                    it.remove();
                }
            }
        }
        for (Task task : cancelled) {
            ScheduledFuture<?> future = task.future;
            if (future != null) {
                future.cancel(false);
            }
        }
    }
}
