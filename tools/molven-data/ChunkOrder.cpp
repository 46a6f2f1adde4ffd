/*
 * Carries those bytes of a data file through JSON that rebuilding it from its fields would not
 * reproduce. On the way in, the file is compared with the built version, and a differing
 * signature, the order of the chunks and each differing chunk are noted, the bytes as hex. On the
 * way back the noted signature is put in front and the chunks are written in the noted order. A
 * raw chunk that stands for a field is kept just while it passes the caller's test against the
 * finished bytes; otherwise the built chunk replaces it.
 */
#include "MolvenData.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

// The signature's text, and the number of bytes it takes in the file.
std::pair<std::string, size_t> ReadSignature(const std::string& bytes) {
  TMemoryStream stream(bytes);
  std::string signature;
  ReadSizedString(stream, signature);
  return {signature, static_cast<size_t>(stream.GetPosition())};
}

} // namespace

// Writes the same text again and compares the bytes, so it notices a length stored in another
// form. Nothing is added when they agree, and WithSignatureOf takes the missing key to mean the
// built form.
void AddSignatureOf(const std::string& file, TJsonValue& json) {
  const auto [signature, size] = ReadSignature(file);
  TMemoryStream ours;
  WriteSizedString(ours, signature);
  if (file.compare(0, size, ours.Bytes()) != 0)
    json.Add(SignatureKey, TJsonValue::String(ToHex(file.substr(0, size))));
}

std::string WithSignatureOf(const TJsonValue& json, const std::string& built) {
  const TJsonValue* given = json.Find(SignatureKey);
  if (given == nullptr) return built;
  const std::string raw = FromHex(given->Text);
  const auto [signature, size] = ReadSignature(built);
  try {
    // The bytes must read as the same text and be used up entirely, so extra bytes at the end are
    // refused. A failed read ends in the same error.
    if (ReadSignature(raw) == std::make_pair(signature, raw.size()))
      return raw + built.substr(size);
  } catch (const Exception&) {}
  throw EJsonError(std::string(SignatureKey) + ": not the signature \"" + signature + "\"");
}

std::vector<std::pair<int32_t, std::string>> TopLevelChunks(const std::string& bytes) {
  TMemoryStream stream(bytes);
  std::string signature;
  ReadSizedString(stream, signature);
  std::vector<std::pair<int32_t, std::string>> chunks;
  int64_t start = stream.GetPosition();
  ReadChunkSequence(stream, [&](int32_t id, int32_t size) {
    // The position is past the chunk's header here, while start is before it, so a piece includes
    // its header. A size reaching past the end is cut to what is there.
    int64_t end = std::min<int64_t>(stream.GetPosition() + size, stream.GetSize());
    chunks.emplace_back(id,
                        bytes.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    start = end;
  });
  return chunks;
}

TJsonValue ChunkOrderOf(const std::string& file, const std::string& built,
                        const std::function<std::string(int32_t id)>& keyOf) {
  std::map<int32_t, std::string> builtChunks;
  for (auto& [id, chunk] : TopLevelChunks(built)) builtChunks[id] = std::move(chunk);
  const std::vector<std::pair<int32_t, std::string>> fileChunks = TopLevelChunks(file);
  TJsonValue order = TJsonValue::Array();
  for (size_t i = 0; i < fileChunks.size(); ++i) {
    const auto& [id, chunk] = fileChunks[i];
    // The reader keeps the last chunk of an id; the earlier ones are only bytes.
    bool live = std::none_of(fileChunks.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             fileChunks.end(), [id = id](const auto& c) { return c.first == id; });
    const std::string key = keyOf(id);
    // An id missing from the built file yields an empty string, which equals no chunk with a
    // header, so the chunk is kept raw.
    if (live && builtChunks[id] == chunk) {
      order.Items.push_back(TJsonValue::String(key));
      continue;
    }
    TJsonValue entry = TJsonValue::Object();
    entry.Add("raw", TJsonValue::String(ToHex(chunk)));
    if (live) entry.Add("field", TJsonValue::String(key));
    order.Items.push_back(std::move(entry));
  }
  return order;
}

int64_t PayloadOffset(const std::string& chunk) {
  TMemoryStream header(chunk);
  ReadVarInt(header);
  ReadVarInt(header);
  return header.GetPosition();
}

// Writes everything anew until each kept part passes. Replacing one part can shift or change the
// bytes the others are tested against, so all are tested again. It ends because write no longer
// reports a part listed in fromBuilt.
std::string WriteHeldParts(const TWriteParts& write, const TPartHolds& holds) {
  std::set<size_t> fromBuilt;
  for (;;) {
    TMemoryStream out;
    const std::vector<TKeptPart> kept = write(out, fromBuilt);
    auto fails = std::find_if(kept.begin(), kept.end(), [&](const TKeptPart& part) {
      return !holds(part.first, out.Bytes(), static_cast<size_t>(part.second));
    });
    if (fails == kept.end()) return out.Bytes();
    fromBuilt.insert(fails->first);
  }
}

void WriteChunkOrder(TMemoryStream& file, const TJsonValue& order,
                     const std::map<int32_t, std::string>& chunks,
                     const std::function<std::string(int32_t id)>& keyOf,
                     const TLackedChunkWritten& lackedWritten, const TRawChunkHolds& holds) {
  if (order.Kind != TJsonValue::jArray) throw EJsonError("chunks: expected an array");
  auto idOf = [&](const TJsonValue& key) {
    for (const auto& [id, payload] : chunks)
      if (key.Kind == TJsonValue::jString && keyOf(id) == key.Text) return id;
    throw EJsonError("chunks: no chunk \"" + key.Text + "\"");
  };
  // A plain entry is its own field; an object without "field" gives null, a chunk that is just
  // bytes.
  auto fieldOf = [](const TJsonValue& entry) {
    return entry.Kind == TJsonValue::jObject ? entry.Find("field") : &entry;
  };
  // Each entry's id: its field's, else the raw chunk's own.
  std::vector<int32_t> entryIds;
  std::set<int32_t> named;
  for (const TJsonValue& entry : order.Items) {
    if (const TJsonValue* field = fieldOf(entry)) {
      entryIds.push_back(idOf(*field));
      named.insert(entryIds.back());
      continue;
    }
    TMemoryStream raw(FromHex(Member(entry, "raw").Text));
    entryIds.push_back(ReadVarInt(raw));
  }
  // The file holds just the signature at this point, and each attempt starts with it.
  const std::string signature = file.Bytes();
  // The order's entries, and each chunk of added, which the file lacked, before the first
  // entry of a higher id.
  auto writeWith = [&](const std::set<int32_t>& added) {
    return WriteHeldParts(
        [&](TMemoryStream& out, const std::set<size_t>& fromBuilt) {
          out.WriteBytes(signature);
          std::vector<TKeptPart> kept;
          auto next = added.begin();
          // The id is 64 bits wide so that the last call lies above every chunk id. With 5 added
          // and the order 3, 7, 4, chunk 5 goes before 7.
          auto writeAddedBelow = [&](int64_t id) {
            for (; next != added.end() && *next < id; ++next)
              WriteChunk(out, *next, chunks.at(*next));
          };
          for (size_t i = 0; i < order.Items.size(); ++i) {
            writeAddedBelow(entryIds[i]);
            const TJsonValue& entry = order.Items[i];
            const TJsonValue* field = fieldOf(entry);
            if (field != nullptr && (field == &entry || fromBuilt.count(i))) {
              int32_t id = idOf(*field);
              WriteChunk(out, id, chunks.at(id));
              continue;
            }
            const std::string raw = FromHex(Member(entry, "raw").Text);
            // Notes where the payload will start, past the header, before the bytes are written.
            if (field != nullptr) kept.emplace_back(i, out.GetPosition() + PayloadOffset(raw));
            out.WriteBytes(raw);
          }
          writeAddedBelow(std::numeric_limits<int64_t>::max());
          return kept;
        },
        [&](size_t i, const std::string& bytes, size_t at) {
          const TJsonValue& entry = order.Items[i];
          const std::string raw = FromHex(Member(entry, "raw").Text);
          return holds(idOf(Member(entry, "field")),
                       raw.substr(static_cast<size_t>(PayloadOffset(raw))), bytes, at);
        });
  };
  // The first pass adds nothing, because lackedWritten judges by its result. The file is replaced
  // after the last pass, so an error leaves it unchanged.
  std::string written = writeWith({});
  std::set<int32_t> added;
  for (const auto& [id, payload] : chunks)
    if (!named.count(id) && lackedWritten(id, written)) added.insert(id);
  if (!added.empty()) written = writeWith(added);
  file.Clear();
  file.WriteBytes(written);
}
