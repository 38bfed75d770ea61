#include "tarnwick_module.h"

#include "files/OutsideXmlReader.cpp"
#include "files/SafeFileWriter.cpp"
#include "files/XmlTextWriter.cpp"
