// The request and response codes a caller and the procedure it calls on the
// same logical thread exchange (t.CallRequest, t.CallResponse). Feature code
// names them; it never writes a bare 1, 2 or 3.
//
// Every window procedure takes its request from the thread when it opens and
// sets both codes to 0 (TakeRequest); when it ends it leaves its result in
// CallResponse, Cancelled when it has none. A caller reads the response
// right after the call returns.
#pragma once
#include "runtime/fiber/thread.h"

namespace qv {

enum Request : int {
  NoRequest = 0,
  InsertRecord = 1,
  ChangeRecord = 2,
  DeleteRecord = 3,
  SelectRecord = 4,  // pick a record and hand it back to the caller
  ViewRecord = 6,
};

enum Response : int {
  NoResponse = 0,
  RequestCompleted = 1,
  RequestCancelled = 2,
  // A window of which one runs per process was asked for while it runs on
  // another thread: it came forward there and nothing was chosen here.
  RequestInUse = 3,
};

// The opening step of every window procedure: the request it was called
// with; both codes of the thread become 0.
inline int TakeRequest(fiber::Thread& t) {
  int request = t.CallRequest;
  t.CallRequest = NoRequest;
  t.CallResponse = NoResponse;
  return request;
}

}  // namespace qv
