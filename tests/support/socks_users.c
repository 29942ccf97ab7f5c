/* Preloaded into the test's SOCKS server: one user of its own, "wysttest", whose password the test gives
   in WYST_SOCKS_PASSWORD, so that user and password checks need no account of the system. */
#define _GNU_SOURCE
#include <crypt.h>
#include <dlfcn.h>
#include <pwd.h>
#include <shadow.h>
#include <stdlib.h>
#include <string.h>

static const char kUser[] = "wysttest";
static char sHash[256];
static struct passwd sPasswd;
static struct spwd sShadow;

static const char* UserHash(void) {
  if (!sHash[0]) {
    const char* password = getenv("WYST_SOCKS_PASSWORD");
    const char* hash = crypt(password ? password : "", "$6$wystsalt$");
    strncpy(sHash, hash ? hash : "!", sizeof sHash - 1);
  }
  return sHash;
}

struct passwd* getpwnam(const char* name) {
  if (strcmp(name, kUser) == 0) {
    sPasswd.pw_name = (char*)kUser;
    sPasswd.pw_passwd = (char*)UserHash();
    sPasswd.pw_uid = 65534;
    sPasswd.pw_gid = 65534;
    sPasswd.pw_gecos = (char*)"";
    sPasswd.pw_dir = (char*)"/";
    sPasswd.pw_shell = (char*)"/bin/false";
    return &sPasswd;
  }
  struct passwd* (*real)(const char*) = (struct passwd * (*)(const char*)) dlsym(RTLD_NEXT, "getpwnam");
  return real ? real(name) : NULL;
}

struct spwd* getspnam(const char* name) {
  if (strcmp(name, kUser) == 0) {
    sShadow.sp_namp = (char*)kUser;
    sShadow.sp_pwdp = (char*)UserHash();
    return &sShadow;
  }
  struct spwd* (*real)(const char*) = (struct spwd * (*)(const char*)) dlsym(RTLD_NEXT, "getspnam");
  return real ? real(name) : NULL;
}
