// The print program's job file reader over arbitrary bytes.
#include "FuzzSupport.h"

#include "print/PrintJob.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  tarrow::PrintJobList list;
  tarrow::ReadXmlBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), list);
  return 0;
}
