package velk.demo;

import org.bukkit.Server;
import org.bukkit.command.ConsoleCommandSender;

/** The console as the sender of the commands typed into it; what it is told is printed. */
final class ConsoleSender implements ConsoleCommandSender {
    private final Server server;
    private final Console console;

    ConsoleSender(Server server, Console console) {
        this.server = server;
        this.console = console;
    }

    @Override
    public void sendMessage(String message) {
        console.info(ConsoleLog.stripColours(message));
    }

    @Override
    public void sendMessage(String[] messages) {
        for (String message : messages) {
            sendMessage(message);
        }
    }

    @Override
    public Server getServer() {
        return server;
    }

    @Override
    public String getName() {
        return "CONSOLE";
    }
}
