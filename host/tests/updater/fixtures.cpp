/*
 * Helpers that build test inputs for the updater tests by running external tools. runCapture
 * spawns a program directly with posix_spawn and collects its exit status, stdout and stderr, and
 * runOrThrow turns a non-zero status into an exception. testCa and SigningKey drive the openssl
 * and minisign tools inside temporary folders. makeInstallTree, makeReleaseArchive, commentFor and
 * describeRelease produce the unpacked tree, the tar.gz archive, the trusted comment and the JSON
 * description of a fake release. base64 encodes key and signature files the way release
 * descriptions carry them.
 */
#include "fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

// The process environment, which runCapture copies into each child's environment.
extern char** environ;

namespace pawnforge::test {

namespace fs = std::filesystem;

// Stdout comes back through a pipe and stderr through a file in a private temporary folder, so a
// child that writes a lot to stderr cannot block while the parent is reading stdout.
Output runCapture(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env) {
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child, except the copy that dup2 places on
  // descriptor 1, which does not carry the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  TempDir errDir;
  const fs::path errFile = errDir.path() / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets an empty stdin, so a tool that would read from it sees end-of-file at once
  // instead of waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT, 0600);

  // Inherited variables named in env are skipped and env's own values are appended after them, so
  // env overrides rather than duplicates: with PATH in env, only the given PATH reaches the child.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  // argv points into args, which outlives the spawn. posix_spawn does no PATH search, so argv[0]
  // must be a path to the program.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read loop below would never see end-of-file after
  // the child exits.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  Output output;
  char buffer[4096];
  // Reads until end-of-file, which comes once the child, and anything it handed descriptor 1 to,
  // has closed it. Only then is the child reaped.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    output.out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // stderr is read only after waitpid, when the child has finished writing the file.
  output.err = readFile(errFile);
  return output;
}

// The exception message carries the tool's stderr, so a failed set-up step shows why it failed.
void runOrThrow(const std::vector<std::string>& args) {
  const Output output = runCapture(args);
  if (output.status != 0) throw std::runtime_error(args[0] + " failed: " + output.err);
}

// The CA and server certificate are made on the first call and shared by every later call.
// Function-local statics make that initialisation run once, even when the function is called from
// several threads. dir is declared first, so it is constructed before ca and destroyed after it.
const TestCa& testCa() {
  static TempDir dir;
  static const TestCa ca = [] {
    const fs::path d = dir.path();
    const std::string openssl = OPENSSL_PATH;
    // A self-signed EC P-256 CA with no password on its key, marked as a CA that may only sign
    // certificates.
    runOrThrow({openssl,
                "req",
                "-x509",
                "-newkey",
                "ec",
                "-pkeyopt",
                "ec_paramgen_curve:prime256v1",
                "-nodes",
                "-days",
                "2",
                "-subj",
                "/CN=PawnForge test CA",
                "-keyout",
                (d / "ca.key").string(),
                "-out",
                (d / "ca.pem").string(),
                "-addext",
                "basicConstraints=critical,CA:TRUE",
                "-addext",
                "keyUsage=critical,keyCertSign"});
    runOrThrow({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", (d / "server.key").string(), "-out",
                (d / "server.csr").string()});
    writeFile(d / "server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The CA signs the request. -CAcreateserial creates a serial file so that openssl x509 can
    // number the certificate.
    runOrThrow({openssl, "x509", "-req", "-in", (d / "server.csr").string(), "-CA",
                (d / "ca.pem").string(), "-CAkey", (d / "ca.key").string(), "-CAcreateserial",
                "-days", "2", "-extfile", (d / "server.ext").string(), "-out",
                (d / "server.pem").string()});
    return TestCa{d / "ca.pem", d / "server.pem", d / "server.key"};
  }();
  return ca;
}

// Standard base64 with '=' padding: "M" becomes "TQ==" and "Ma" becomes "TWE=".
std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Each full group of three bytes becomes four characters of six bits each. The condition i + 2 <
  // size stops before a group that lacks bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  // One or two bytes are left over. For "M", n = 0x4D0000 gives indexes 19 and 16, which is "TQ",
  // followed by two '='.
  if (i < bytes.size()) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    // The third character exists only when two bytes are left over; the fourth is always padding
    // here.
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

SigningKey::SigningKey() {
  // -G makes a key pair, and -W leaves the secret key without a password, so signing later needs
  // no input.
  runOrThrow({MINISIGN_PATH, "-G", "-W", "-p", (dir_.path() / "key.pub").string(), "-s",
              secretKeyFile().string()});
  // The whole public-key file, comment line included, is kept base64-encoded.
  publicKey_ = base64(readFile(dir_.path() / "key.pub"));
}

std::string SigningKey::keyLine() const {
  // The second line of the public-key file; at() throws if the file has fewer lines.
  return readLines(dir_.path() / "key.pub").at(1);
}

std::string SigningKey::sign(const fs::path& file, const std::string& trustedComment,
                             bool legacy) const {
  // Every call writes to the same signature path, so the text is read back before another sign
  // call overwrites it.
  const fs::path signature = dir_.path() / "signature";
  std::vector<std::string> args{MINISIGN_PATH, "-S",          "-s", secretKeyFile().string(),
                                "-m",          file.string(), "-x", signature.string(),
                                "-t",          trustedComment};
  // -l asks minisign for the legacy signature form instead of the prehashed one.
  if (legacy) args.push_back("-l");
  runOrThrow(args);
  return readFile(signature);
}

std::string commentFor(const std::string& version, std::optional<std::uint64_t> size) {
  // Fields are separated by tabs and the timestamp is fixed. The file name matches the archive
  // name that makeReleaseArchive builds for the same version. For version 0.6.0 with size 1234,
  // the comment ends in "version:0.6.0\tsize:1234".
  std::string comment = "timestamp:1767225600\tfile:pawnforge-" + version +
                        "-linux-x86_64.tar.gz\tversion:" + version;
  if (size) comment += "\tsize:" + std::to_string(*size);
  return comment;
}

void makeInstallTree(const fs::path& root, const std::string& version,
                     const std::optional<fs::path>& program) {
  const fs::path dir = root / "pawnforge";
  fs::create_directories(dir);
  // A given program is copied over any existing one; without one, a shell script that prints the
  // version stands in.
  if (program)
    fs::copy_file(*program, dir / "pawnforge", fs::copy_options::overwrite_existing);
  else
    writeFile(dir / "pawnforge", "#!/bin/sh\necho " + version + "\n");
  // Mode rwxr-xr-x, so the program can be executed whether it was copied in or written as a
  // script.
  fs::permissions(dir / "pawnforge", fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
  writeFile(dir / ".pawnforge-archive", "archive install\n");
  writeFile(dir / "version", version + "\n");
}

fs::path makeReleaseArchive(const fs::path& folder, const std::string& version, std::size_t padding,
                            const std::optional<fs::path>& program) {
  TempDir stage;
  makeInstallTree(stage.path(), version, program);
  if (padding > 0) {
    // A fixed seed gives the same padding bytes on every run. Such bytes barely compress, so the
    // gzip archive grows by roughly the padding size.
    std::mt19937 random(42);
    std::string bytes(padding, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    writeFile(stage.path() / "pawnforge" / "padding", bytes);
  }
  fs::create_directories(folder);
  const fs::path archive = folder / ("pawnforge-" + version + "-linux-x86_64.tar.gz");
  // With -C, the archive holds the install folder as its single top-level entry, with no path from
  // the staging folder.
  runOrThrow({"/bin/tar", "-czf", archive.string(), "-C", stage.path().string(), "pawnforge"});
  return archive;
}

std::string describeRelease(const std::string& version, const std::string& url,
                            const std::string& signatureText, const std::string& notes) {
  // The signature file's text is base64-encoded, as release descriptions carry it.
  nlohmann::json description{
      {"version", version},
      {"pub_date", "2026-01-01T00:00:00Z"},
      {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", base64(signatureText)}}}}}};
  // notes is left out when empty rather than sent as an empty string, so a parser sees no notes
  // key at all.
  if (!notes.empty()) description["notes"] = notes;
  return description.dump();
}

}  // namespace pawnforge::test
