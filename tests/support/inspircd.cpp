// Starts inspircd on 127.0.0.1 and a free port with a generated configuration.
#include "support/inspircd.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/netutil.h"

extern char** environ;

namespace {

constexpr int kStartWaitMs = 15000;

const char* InspircdProgram() {
  if (access("/usr/sbin/inspircd", X_OK) == 0) return "/usr/sbin/inspircd";
  return "inspircd";
}

}  // namespace

InspircdServer::~InspircdServer() { StopInspircd(*this); }

std::string MakeInspircdConfig(int port, const InspircdOptions& options, const std::string& dir) {
  std::string c;
  c += "<config format=\"xml\">\n";
  c += "<server name=\"" + options.serverName + "\" description=\"Wyst test server\" network=\"WystNet\">\n";
  c += "<admin name=\"Wyst\" nick=\"wyst\" email=\"wyst@example.org\">\n";
  c += "<bind address=\"127.0.0.1\" port=\"" + std::to_string(port) + "\" type=\"clients\">\n";
  c += "<connect allow=\"*\" timeout=\"60\" pingfreq=\"120\" sendq=\"1048576\" recvq=\"16384\" threshold=\"1000\""
       " commandrate=\"100000\" fakelag=\"no\" localmax=\"100\" globalmax=\"100\" useident=\"no\" limit=\"5000\""
       " resolvehostnames=\"no\" modes=\"\">\n";
  c += "<files motd=\"" + dir + "/motd.txt\">\n";
  c += "<pid file=\"" + dir + "/inspircd.pid\">\n";
  c += "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"default\" target=\"" + dir + "/inspircd.log\">\n";
  c += "<options prefixquit=\"Quit: \" prefixpart=\"&quot;\" suffixpart=\"&quot;\" syntaxhints=\"no\""
       " announcets=\"yes\" allowmismatch=\"no\" defaultbind=\"auto\" hostintopic=\"yes\" pingwarning=\"15\""
       " serverpingfreq=\"1m\" defaultmodes=\"not\" xlinemessage=\"banned\" exemptchanops=\"\">\n";
  c += "<security hidesplits=\"no\" hideulines=\"no\" flatlinks=\"no\" hidewhois=\"\" hidebans=\"no\""
       " maxtargets=\"20\" customversion=\"\" restrictbannedusers=\"yes\" genericoper=\"no\" userstats=\"Pu\">\n";
  c += "<performance netbuffersize=\"10240\" somaxconn=\"128\" softlimit=\"1024\" clonesonconnect=\"no\""
       " quietbursts=\"yes\">\n";
  c += "<limits maxnick=\"30\" maxchan=\"64\" maxmodes=\"20\" maxident=\"11\" maxhost=\"64\" maxquit=\"255\""
       " maxtopic=\"307\" maxkick=\"255\" maxreal=\"128\" maxaway=\"200\">\n";
  c += "<dns timeout=\"5\">\n";
  c += "<module name=\"customprefix\">\n";
  c += "<customprefix name=\"founder\" letter=\"q\" prefix=\"~\" rank=\"50000\" ranktoset=\"50000\""
       " ranktounset=\"50000\" depriv=\"yes\">\n";
  c += "<customprefix name=\"admin\" letter=\"a\" prefix=\"&amp;\" rank=\"40000\" ranktoset=\"50000\""
       " ranktounset=\"50000\" depriv=\"yes\">\n";
  c += "<customprefix name=\"halfop\" letter=\"h\" prefix=\"%\" rank=\"20000\" ranktoset=\"30000\""
       " ranktounset=\"30000\" depriv=\"yes\">\n";
  c += "<module name=\"banexception\">\n";
  c += "<module name=\"inviteexception\">\n";
  c += "<module name=\"joinflood\">\n";
  return c;
}

bool StartInspircd(InspircdServer& server, const InspircdOptions& options, std::string* why) {
  server.dir = MakeTempDir("wyst-inspircd");
  if (server.dir.path.empty()) return false;
  std::string configPath = server.dir.path + "/inspircd.conf";
  std::string outPath = server.dir.path + "/inspircd.out";
  server.port = FindFreePort();
  if (!WriteWholeFile(configPath, MakeInspircdConfig(server.port, options, server.dir.path)) ||
      !WriteWholeFile(server.dir.path + "/motd.txt", options.motd + "\n"))
    return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = InspircdProgram();
  std::string configArg = configPath;
  std::vector<char*> argv = {program.data(), const_cast<char*>("--nofork"), const_cast<char*>("--config"),
                             configArg.data()};
  if (geteuid() == 0) argv.push_back(const_cast<char*>("--runasroot"));
  argv.push_back(nullptr);
  int failed = posix_spawnp(&server.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    server.pid = 0;
    if (why != nullptr) *why = "cannot start " + program;
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PortAnswers(server.port)) return true;
    int status = 0;
    if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
      server.pid = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (why != nullptr) *why = ReadWholeFile(outPath) + ReadWholeFile(server.dir.path + "/inspircd.log");
  StopInspircd(server);
  return false;
}

void StopInspircd(InspircdServer& server) {
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 150 && waitpid(server.pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(server.pid, &status, WNOHANG) == 0) {
      kill(server.pid, SIGKILL);
      waitpid(server.pid, &status, 0);
    }
    server.pid = 0;
  }
  RemoveTempDir(server.dir);
}
