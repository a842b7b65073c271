// The file source the media player gets for file: URIs. It reads the real path
// of a file of the media folder and refuses to start for any other file; it
// takes every file: URI it is given, so that the player never falls back to
// another file source that would read it.
#include <fcntl.h>
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/web_extension/media_folder.h"

namespace {

// GObject allocates this struct zero-filled, so uri and path are null until uri_set stores them;
// start and stop own fd.
struct MediaFileSource {
  // Must stay the first member: GObject casts the same pointer to the parent type and back.
  GstBaseSrc parent;
  gchar* uri;
  gchar* path;  // the checked real path; null when the URI names no media file
  int fd;
  guint64 size;
};

struct MediaFileSourceClass {
  GstBaseSrcClass parent_class;
};

GType media_file_source_get_type();
void media_file_source_uri_handler_init(gpointer iface, gpointer);

// Generates media_file_source_get_type and the parent_class pointer that finalize chains through.
// The macro uses both functions declared above before their bodies appear.
G_DEFINE_TYPE_WITH_CODE(MediaFileSource, media_file_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, media_file_source_uri_handler_init))

#define MEDIA_FILE_SOURCE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), media_file_source_get_type(), MediaFileSource))

GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

void media_file_source_init(MediaFileSource* self) {
  // Zero is a valid descriptor, so -1 marks "not open"; without it, stop could close a descriptor
  // this source never opened.
  self->fd = -1;
  // Makes the offsets handed to fill, and the size from get_size, count bytes.
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_BYTES);
}

void media_file_source_finalize(GObject* object) {
  auto* self = MEDIA_FILE_SOURCE(object);
  g_free(self->uri);
  g_free(self->path);
  // Chained last, because the parent's finalize ends the life of the instance.
  G_OBJECT_CLASS(media_file_source_parent_class)->finalize(object);
}

// Opens the path that uri_set stored. A refused URI shows up here as an element error, since
// uri_set itself reports success.
gboolean media_file_source_start(GstBaseSrc* base) {
  auto* self = MEDIA_FILE_SOURCE(base);
  if (!self->path) {
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Not a file in the media folder"), ("%s", self->uri ? self->uri : ""));
    return FALSE;
  }
  self->fd = ::open(self->path, O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // fstat runs only on an open descriptor. The S_ISREG test is needed because a directory also
  // opens with O_RDONLY.
  if (self->fd < 0 || ::fstat(self->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Posted before the close, which could overwrite the errno that GST_ERROR_SYSTEM reads.
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Cannot read %s", self->path), GST_ERROR_SYSTEM);
    if (self->fd >= 0) ::close(self->fd);
    self->fd = -1;
    return FALSE;
  }
  // Measured once per start; get_size and the end check in fill both use this value.
  self->size = static_cast<guint64>(st.st_size);
  return TRUE;
}

gboolean media_file_source_stop(GstBaseSrc* base) {
  auto* self = MEDIA_FILE_SOURCE(base);
  if (self->fd >= 0) ::close(self->fd);
  self->fd = -1;
  return TRUE;
}

gboolean media_file_source_get_size(GstBaseSrc* base, guint64* size) {
  *size = MEDIA_FILE_SOURCE(base)->size;
  return TRUE;
}

gboolean media_file_source_is_seekable(GstBaseSrc*) { return TRUE; }

// Fills the buffer from offset. pread takes its position as an argument, so a seek needs no state
// here. With size 10000, offset 8192 and length 4096, the reads yield 1808 bytes, then 0; the
// buffer shrinks to 1808 and spans 8192 to 10000.
GstFlowReturn media_file_source_fill(GstBaseSrc* base, guint64 offset, guint length, GstBuffer* buffer) {
  auto* self = MEDIA_FILE_SOURCE(base);
  if (offset >= self->size) return GST_FLOW_EOS;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_FLOW_ERROR;
  gsize done = 0;
  while (done < length) {
    ssize_t n = ::pread(self->fd, map.data + done, length - done, static_cast<off_t>(offset + done));
    // An interrupted read moved nothing, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      gst_buffer_unmap(buffer, &map);
      GST_ELEMENT_ERROR(self, RESOURCE, READ, (nullptr), GST_ERROR_SYSTEM);
      return GST_FLOW_ERROR;
    }
    // The file ended before length: bytes already read are still delivered, and end of stream is
    // returned only when there are none.
    if (n == 0) break;
    done += static_cast<gsize>(n);
  }
  gst_buffer_unmap(buffer, &map);
  if (done == 0) return GST_FLOW_EOS;
  gst_buffer_resize(buffer, 0, static_cast<gssize>(done));
  GST_BUFFER_OFFSET(buffer) = offset;
  GST_BUFFER_OFFSET_END(buffer) = offset + done;
  return GST_FLOW_OK;
}

void media_file_source_class_init(MediaFileSourceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = media_file_source_finalize;
  auto* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element, &src_template);
  gst_element_class_set_static_metadata(element, "Media folder file source", "Source/File",
                                        "Reads files of the media folder only", "VesperLumen");
  auto* base = GST_BASE_SRC_CLASS(klass);
  base->start = media_file_source_start;
  base->stop = media_file_source_stop;
  base->get_size = media_file_source_get_size;
  base->is_seekable = media_file_source_is_seekable;
  base->fill = media_file_source_fill;
}

GstURIType uri_type(GType) { return GST_URI_SRC; }

const gchar* const* uri_protocols(GType) {
  // Static, because the caller uses the array after the return; the null ends the list.
  static const gchar* const protocols[] = {"file", nullptr};
  return protocols;
}

gchar* uri_get(GstURIHandler* handler) { return g_strdup(MEDIA_FILE_SOURCE(handler)->uri); }

// Replaces both strings together, so path always belongs to the current uri. A null path records a
// refusal for start to report.
gboolean uri_set(GstURIHandler* handler, const gchar* uri, GError**) {
  auto* self = MEDIA_FILE_SOURCE(handler);
  g_free(self->uri);
  g_free(self->path);
  self->uri = g_strdup(uri);
  auto real = vl::web_extension::media_file_of(uri);
  self->path = real ? g_strdup(real->c_str()) : nullptr;
  return TRUE;
}

void media_file_source_uri_handler_init(gpointer iface, gpointer) {
  auto* handler = static_cast<GstURIHandlerInterface*>(iface);
  handler->get_type = uri_type;
  handler->get_protocols = uri_protocols;
  handler->get_uri = uri_get;
  handler->set_uri = uri_set;
}

}  // namespace

namespace vl::web_extension {

// gst_init_check must precede the registration, and returns false where gst_init would end the
// process.
bool guard_media_player() {
  // The web engine starts GStreamer itself only when a page first plays
  // something; started here, the source is in place before that.
  if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
  // GStreamer tries higher ranks first, so this source comes before its own filesrc, which has
  // rank PRIMARY.
  return gst_element_register(nullptr, "vesperlumenmediafilesrc", GST_RANK_PRIMARY + 100,
                              media_file_source_get_type());
}

}  // namespace vl::web_extension
