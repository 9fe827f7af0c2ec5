package org.bukkit.plugin;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.regex.Pattern;

/**
 * A plugin's plugin.yml. Only the part of YAML that plugin descriptions use is read: top-level
 * "key: value" lines and the "commands" block of named commands with their own "key: value" lines.
 */
public final class PluginDescriptionFile {
    private static final Pattern VALID_NAME = Pattern.compile("^[A-Za-z0-9 _.-]+$");
    private static final int MAX_BYTES = 1 << 20;

    private final Map<String, String> values = new LinkedHashMap<String, String>();
    private final Map<String, Map<String, Object>> commands = new LinkedHashMap<String, Map<String, Object>>();

    public PluginDescriptionFile(InputStream stream) throws InvalidDescriptionException {
        String text;
        try {
            text = readAll(stream);
        } catch (IOException e) {
            throw new InvalidDescriptionException(e, "cannot read plugin.yml");
        }
        parse(text);
        String name = values.get("name");
        if (name == null || !VALID_NAME.matcher(name).matches()) {
            throw new InvalidDescriptionException("name is not defined or not valid");
        }
        if (values.get("main") == null || values.get("main").isEmpty()) {
            throw new InvalidDescriptionException("main is not defined");
        }
        if (values.get("version") == null) {
            throw new InvalidDescriptionException("version is not defined");
        }
    }

    public String getName() {
        return values.get("name");
    }

    public String getMain() {
        return values.get("main");
    }

    public String getVersion() {
        return values.get("version");
    }

    public String getFullName() {
        return getName() + " v" + getVersion();
    }

    public Map<String, Map<String, Object>> getCommands() {
        return Collections.unmodifiableMap(commands);
    }

    private static String readAll(InputStream stream) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        int read;
        while ((read = stream.read(buffer)) != -1) {
            bytes.write(buffer, 0, read);
            if (bytes.size() > MAX_BYTES) {
                throw new IOException("plugin.yml is too large");
            }
        }
        return new String(bytes.toByteArray(), StandardCharsets.UTF_8);
    }

    private void parse(String text) {
        boolean inCommands = false;
        int commandIndent = -1;
        Map<String, Object> command = null;
        for (String raw : text.split("\r\n|\n|\r")) {
            String line = stripComment(raw);
            if (line.trim().isEmpty()) {
                continue;
            }
            int indent = 0;
            while (indent < line.length() && line.charAt(indent) == ' ') {
                indent++;
            }
            int colon = line.indexOf(':');
            if (colon < 0) {
                continue;
            }
            String key = line.substring(indent, colon).trim();
            String value = unquote(line.substring(colon + 1).trim());
            if (indent == 0) {
                inCommands = key.equals("commands");
                commandIndent = -1;
                command = null;
                if (!inCommands) {
                    values.put(key, value);
                }
            } else if (inCommands) {
                if (commandIndent < 0 || indent <= commandIndent) {
                    commandIndent = indent;
                    command = new LinkedHashMap<String, Object>();
                    commands.put(key.toLowerCase(java.util.Locale.ROOT), command);
                } else if (command != null) {
                    command.put(key, value);
                }
            }
        }
    }

    private static String stripComment(String line) {
        char quote = 0;
        for (int i = 0; i < line.length(); i++) {
            char c = line.charAt(i);
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '#' && (i == 0 || line.charAt(i - 1) == ' ')) {
                return line.substring(0, i);
            }
        }
        return line;
    }

    private static String unquote(String value) {
        if (value.length() >= 2) {
            char first = value.charAt(0);
            if ((first == '"' || first == '\'') && value.charAt(value.length() - 1) == first) {
                return value.substring(1, value.length() - 1);
            }
        }
        return value;
    }
}
