// What a line keeps about its session for the log book record: filled by the line thread and the
// fax and voice code while the session runs, read and cleared by EndSession.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared_records/logbook_record.h"
#include "shared_records/email_task_record.h"
#include "platform/clock/clock.h"

// An intermediate record of a session that makes several (a voice session that records several
// messages): kept until the session's final record is written.
struct PendingLogRecord {
  int32_t mark = 0;  // 0 built by the outgoing branch, 1 by the incoming branch
  TLogRecord record{};
  std::shared_ptr<EmailTaskRecord> email;  // the answering script's letter about this record
};

struct SessionLogState {
  // SEND_EMAIL's letter, carried by the next record the session queues.
  std::shared_ptr<EmailTaskRecord> emailTask;
  std::vector<PendingLogRecord> pending;  // in the order of creation; the line's thread only

  // Start of the session.
  platform::LocalTime startTime{};
  uint32_t startTickMs = 0;

  // What the fax code leaves: rate code (0 none agreed; 1..13 = 2400 x (n + 1) bit/s; negative or
  // above 13 given as bit/s: the fax code gives bit/s), resolution code, the first page of the range asked for, error correction
  // with its frame total and second counter, else the scan lines moved.
  int32_t rateCode = 0, resolutionCode = 0, firstPage = 1;
  int32_t ecmUsed = 0, ecmFrameTotal = 0, ecmSecondCounter = 0, scanLineTotal = 0;
  std::string sentDocument;  // the document sent in this session; empty when none

  // Texts of the record (UTF-8).
  std::string comment;           // the session's comment, up to 63 characters
  std::string errorText;         // shown with the result; 256 characters
  std::string pendingErrorText;  // becomes the error text when a modem failure maps the result
  std::string lastReceivedFile;  // the received file of the last session that kept one
  std::string errorFile;         // the document a send could not find

  // What the voice code leaves.
  char callerListVerdict = 0;  // 'b' black list, 'w' white list, 0 none
  int32_t autoAnswered = 0;    // the call was answered automatically
  int32_t scriptFlag = 0;      // an answering script ran the call
  int32_t noAfterActions = 0;  // messages are taken from the modem's own memory
  int32_t waitWithoutCall = 0; // the wait for a call was broken off before any ring came
  int32_t recordMark = 0;      // the record is marked (flags bit 13)
  int32_t sessionFlagByte = 0; // bit 3 with the record mark sets flags2 bit 26
  uint16_t extraRecordFlags = 0;

  // The job's owner and dialling values.
  int32_t userNumber = 0;
  int32_t callingCard = 0, locationId = 0;
  // The schedule job of a scheduled send: its slot (-1 none), flag word and value.
  int32_t scheduleSlot = -1;
  uint32_t scheduleFlags = 0;
  int32_t scheduleValue = 0;

  int32_t lastResult = 0;  // the result the last final record was written with
  bool recordKept = false; // a record of the session waits for the log book to take it (a full disk)

  int32_t pageViewLines = 0;  // lines of the page view drawn; cleared after every record
};
