// Starts inspircd on 127.0.0.1 and a free port with a generated configuration.
#include "support/inspircd.h"

#include <unistd.h>

#include "support/programs.h"
#include "support/server_process.h"

namespace {

// Runs a private inspircd for a test out of a folder of its own. StartInspircd gets the folder and
// port first, because the generated configuration names both, then writes the files, launches the
// server and waits for its port to answer. The InspircdServer record owns the process and the
// folder, and its destructor releases them through StopInspircd.
constexpr int kStartWaitMs = 15000;
constexpr int kStopWaitMs = 3000;

}  // namespace

InspircdServer::~InspircdServer() { StopInspircd(*this); }

// Builds the text by plain joining, so serverName and dir must hold no characters that are special
// in XML, such as a quote or an ampersand.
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
  // The minus signs leave the raw client traffic out of the log, which StartInspircd reads back
  // when a start fails.
  c += "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"default\" target=\"" + dir + "/inspircd.log\">\n";
  // In this XML format &quot; stands for a double quote, so part messages arrive in quotes.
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
  // A member needs at least ranktoset to grant a prefix. An admin has 40000 and granting admin
  // takes 50000, so that is left to founders; half-op takes 30000, the rank of a channel operator.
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
  if (!PrepareServerFolder("wyst-inspircd", &server.dir, &server.port)) return false;
  ServerLaunch launch;
  const std::string configPath = server.dir.path + "/inspircd.conf";
  launch.outputPath = server.dir.path + "/inspircd.out";
  launch.program = TestProgram("inspircd");
  // Without forking, the process started here stays the server, so server.pid is the one to stop.
  launch.arguments = {"--nofork", "--config", configPath};
  // inspircd refuses to run as root unless told to, as happens in containers.
  if (geteuid() == 0) launch.arguments.push_back("--runasroot");
  launch.port = server.port;
  launch.waitMs = kStartWaitMs;
  // Both files must exist before the launch, since the configuration points to motd.txt.
  if (!WriteWholeFile(configPath, MakeInspircdConfig(server.port, options, server.dir.path)) ||
      !WriteWholeFile(server.dir.path + "/motd.txt", options.motd + "\n"))
    return false;
  const ServerStart started = StartServerProcess(launch, &server.pid);
  if (started == SERVER_RUNNING) return true;
  // A program that could not be started has no output to show, so its path is named instead.
  // Otherwise the console output comes first, then the server's log.
  if (why != nullptr)
    *why = started == SERVER_NOT_STARTED ? "cannot start " + launch.program
                                         : ReadWholeFile(launch.outputPath) + ReadWholeFile(server.dir.path + "/inspircd.log");
  // This comes after the files are read for why, because stopping also gives up the folder they
  // are in.
  if (started == SERVER_NOT_ANSWERING) StopInspircd(server);
  return false;
}

void StopInspircd(InspircdServer& server) {
  // The process ends before its folder goes, since it keeps its log and pid file there.
  StopServerProcess(&server.pid, kStopWaitMs);
  RemoveTempDir(server.dir);
}
