package tolvix.manager;

import java.util.Arrays;
import java.util.List;

import org.bukkit.entity.Player;

/**
 * The build for the older servers, where the online players come as an array. Servers from
 * 1.7.10 on (all of 1.8) return a collection instead; the shared code then asks for that.
 */
public final class ManagerPlugin extends CompanionPlugin {
    public ManagerPlugin() {
        super("欢迎使用tolvix_manager插件！本插件支持1.7-1.8.9", "已成功卸载tolvix_manager插件！", 5L);
    }

    @Override
    protected List<Player> compiledOnlinePlayers() {
        return Arrays.asList(getServer().getOnlinePlayers());
    }
}
