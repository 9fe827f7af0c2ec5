import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * Build step of the demo server: renames a method in every class file under a folder by rewriting
 * the constant-pool text that names it.
 *
 * <p>Java source cannot declare two methods that differ only in their return type, but a class
 * file can, and the demo server needs exactly that: its server interface answers both plugin
 * generations' getOnlinePlayers. The second one is written under a stand-in name and renamed here.
 *
 * <p>Usage: java RenameMethod.java CLASS_FOLDER FROM TO
 */
public final class RenameMethod {
    public static void main(String[] args) throws IOException {
        if (args.length != 3) {
            System.err.println("usage: RenameMethod CLASS_FOLDER FROM TO");
            System.exit(2);
        }
        List<Path> classes;
        try (Stream<Path> walk = Files.walk(Paths.get(args[0]))) {
            classes = walk.filter(p -> p.toString().endsWith(".class")).collect(Collectors.toList());
        }
        int renamed = 0;
        for (Path file : classes) {
            byte[] before = Files.readAllBytes(file);
            byte[] after = rename(before, args[1], args[2]);
            if (after != null) {
                Files.write(file, after);
                renamed++;
            }
        }
        if (renamed == 0) {
            System.err.println("RenameMethod: no class names " + args[1]);
            System.exit(1);
        }
    }

    /** The class file with every constant text equal to `from` replaced, or null when none is. */
    static byte[] rename(byte[] classFile, String from, String to) throws IOException {
        DataInputStream in = new DataInputStream(new java.io.ByteArrayInputStream(classFile));
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(classFile.length + 64);
        DataOutputStream out = new DataOutputStream(bytes);
        if (in.readInt() != 0xCAFEBABE) {
            throw new IOException("not a class file");
        }
        out.writeInt(0xCAFEBABE);
        out.writeInt(in.readInt()); // minor and major version
        int count = in.readUnsignedShort();
        out.writeShort(count);
        boolean changed = false;
        for (int index = 1; index < count; index++) {
            int tag = in.readUnsignedByte();
            out.writeByte(tag);
            switch (tag) {
                case 1: {
                    byte[] text = new byte[in.readUnsignedShort()];
                    in.readFully(text);
                    // Class-file text is modified UTF-8, identical to UTF-8 for these ASCII names.
                    if (new String(text, StandardCharsets.UTF_8).equals(from)) {
                        text = to.getBytes(StandardCharsets.UTF_8);
                        changed = true;
                    }
                    out.writeShort(text.length);
                    out.write(text);
                    break;
                }
                case 7: case 8: case 16: case 19: case 20:
                    copy(in, out, 2);
                    break;
                case 15:
                    copy(in, out, 3);
                    break;
                case 3: case 4: case 9: case 10: case 11: case 12: case 17: case 18:
                    copy(in, out, 4);
                    break;
                case 5: case 6:
                    copy(in, out, 8);
                    index++; // a long or double takes two entries
                    break;
                default:
                    throw new IOException("unknown constant tag " + tag);
            }
        }
        if (!changed) {
            return null;
        }
        // Nothing after the constant pool refers to it by byte offset, so the rest is kept as is.
        byte[] rest = in.readAllBytes();
        out.write(rest);
        out.flush();
        return bytes.toByteArray();
    }

    private static void copy(DataInputStream in, DataOutputStream out, int length) throws IOException {
        byte[] buffer = new byte[length];
        in.readFully(buffer);
        out.write(buffer);
    }
}
