// Built-in control classes: registration of their widget factories with the window layer.
#include "platform/internal.h"

void RegisterControlClasses() {}
