// Temporary definitions of core names whose modules have not landed yet.
