package tolvix.manager;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.List;

import org.bukkit.Server;
import org.bukkit.entity.Player;

/**
 * The build for the older servers, where the online players come as an array. Servers from
 * 1.7.10 on (all of 1.8) return a collection instead and the array call fails to link there; the
 * build then asks the server interface for the collection by reflection.
 */
public final class ManagerPlugin extends CompanionPlugin {
    private boolean collectionServer;

    public ManagerPlugin() {
        super("欢迎使用tolvix_manager插件！本插件支持1.7-1.8.9", "已成功卸载tolvix_manager插件！", 5L);
    }

    @Override
    protected List<Player> onlinePlayers() {
        if (!collectionServer) {
            try {
                return Arrays.asList(getServer().getOnlinePlayers());
            } catch (NoSuchMethodError e) {
                collectionServer = true;
            }
        }
        return onlinePlayersFromCollection();
    }

    private List<Player> onlinePlayersFromCollection() {
        for (Method method : Server.class.getMethods()) {
            if (method.getName().equals("getOnlinePlayers") && method.getParameterTypes().length == 0
                    && Collection.class.isAssignableFrom(method.getReturnType())) {
                Object players;
                try {
                    players = method.invoke(getServer());
                } catch (IllegalAccessException e) {
                    throw new IllegalStateException(e);
                } catch (InvocationTargetException e) {
                    throw new IllegalStateException(e.getCause());
                }
                List<Player> result = new ArrayList<Player>();
                for (Object player : (Collection<?>) players) {
                    if (player instanceof Player) {
                        result.add((Player) player);
                    }
                }
                return result;
            }
        }
        throw new IllegalStateException("The server interface lists no online players");
    }
}
