#include "platform/windows_messages.h"

#include "common/hex.h"

namespace zintrel::platform {

const char* known_windows_error_message(std::uint32_t code) {
  switch (code) {
    case 1: return "Incorrect function.";
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 4: return "The system cannot open the file.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 13: return "The data is invalid.";
    case 15: return "The system cannot find the drive specified.";
    case 17: return "The system cannot move the file to a different disk drive.";
    case 19: return "The media is write protected.";
    case 29: return "The system cannot write to the specified device.";
    case 31: return "A device attached to the system is not functioning.";
    case 32:
      return "The process cannot access the file because it is being used by another process.";
    case 33:
      return "The process cannot access the file because another process has locked a portion of "
             "the file.";
    case 39: return "The disk is full.";
    case 53: return "The network path was not found.";
    case 67: return "The network name cannot be found.";
    case 80: return "The file exists.";
    case 87: return "The parameter is incorrect.";
    case 109: return "The pipe has been ended.";
    case 112: return "There is not enough space on the disk.";
    case 122: return "The data area passed to a system call is too small.";
    case 123: return "The filename, directory name, or volume label syntax is incorrect.";
    case 145: return "The directory is not empty.";
    case 161: return "The specified path is invalid.";
    case 183: return "Cannot create a file when that file already exists.";
    case 206: return "The filename or extension is too long.";
    case 222: return "The file type being saved or retrieved has been blocked.";
    case 259: return "No more data is available.";
    case 267: return "The directory name is invalid.";
    case 997: return "Overlapped I/O operation is in progress.";
    case 1015:
      return "The registry is corrupted. The structure of one of the files containing registry "
             "data "
             "is corrupted, or the system's memory image of the file is corrupted, or the file "
             "could not be recovered because the alternate copy or log was absent or corrupted.";
    case 1016:
      return "An I/O operation initiated by the registry failed unrecoverably. The registry could "
             "not read in, or write out, or flush, one of the files that contain the system's "
             "image of the registry.";
    case 1018:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case 1058:
      return "The service cannot be started, either because it is disabled or because it has no "
             "enabled devices associated with it.";
    case 1060: return "The specified service does not exist as an installed service.";
    case 1062: return "The service has not been started.";
    case 1117: return "The request could not be performed because of an I/O device error.";
    case 1168: return "Element not found.";
    case 1223: return "The operation was canceled by the user.";
    case 1314: return "A required privilege is not held by the client.";
    case 1460: return "This operation returned because the timeout period expired.";
    case 1920: return "The file cannot be accessed by the system.";
    case 4390: return "The file or directory is not a reparse point.";
    default: return nullptr;
  }
}

std::string unknown_windows_error_message(std::uint32_t code) {
  return "Unknown error (0x" + to_hex(code, HexCase::upper) + ")";
}

}  // namespace zintrel::platform
