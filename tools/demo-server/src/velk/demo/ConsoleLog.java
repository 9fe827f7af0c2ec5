package velk.demo;

import java.util.logging.Formatter;
import java.util.logging.Handler;
import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;
import java.util.logging.SimpleFormatter;

/**
 * The server's log as plugins see it (java.util.logging), printed on the console in the server's
 * own line format. Colour codes are dropped: this console shows plain text.
 */
final class ConsoleLog extends Handler {
    private final Console console;
    private final Formatter formatter = new SimpleFormatter();

    private ConsoleLog(Console console) {
        this.console = console;
    }

    static Logger logger(Console console) {
        Logger logger = Logger.getAnonymousLogger();
        logger.setUseParentHandlers(false);
        logger.setLevel(Level.INFO);
        logger.addHandler(new ConsoleLog(console));
        return logger;
    }

    @Override
    public void publish(LogRecord record) {
        if (record == null) {
            return;
        }
        String message = stripColours(formatter.formatMessage(record));
        int level = record.getLevel().intValue();
        if (level >= Level.SEVERE.intValue()) {
            console.error(message);
        } else if (level >= Level.WARNING.intValue()) {
            console.warn(message);
        } else {
            console.info(message);
        }
        Throwable thrown = record.getThrown();
        if (thrown != null) {
            console.line(thrown.toString());
            for (StackTraceElement frame : thrown.getStackTrace()) {
                console.line("\tat " + frame);
            }
        }
    }

    @Override
    public void flush() {
        console.flush();
    }

    @Override
    public void close() {}

    /** The text without its colour and format codes ("§" and the character after it). */
    static String stripColours(String text) {
        if (text == null || text.indexOf('§') < 0) {
            return text;
        }
        StringBuilder plain = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '§') {
                i++;
            } else {
                plain.append(c);
            }
        }
        return plain.toString();
    }
}
