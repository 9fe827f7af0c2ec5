package tolvix.velk;

import java.util.ArrayList;
import java.util.List;

import org.bukkit.entity.Player;

/**
 * The build for servers from 1.7.10 on, where the online players come as a collection; on an older
 * server, where they come as an array, the shared code asks for the array instead.
 */
public final class VelkPlugin extends CompanionPlugin {
    public VelkPlugin() {
        super("欢迎使用tolvix_velk插件！本插件支持1.9-1.13", "已成功卸载tolvix_velk插件！", 10L);
    }

    @Override
    protected List<Player> compiledOnlinePlayers() {
        return new ArrayList<Player>(getServer().getOnlinePlayers());
    }
}
