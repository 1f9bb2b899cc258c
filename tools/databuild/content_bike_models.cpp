// The bike and rider models of "base.vrk": each make's chassis parts and plates, the
// two wheels and the rider's body, back number and helmet, some with a plainer
// "_lod5" variant for the distance; and the base textures they are painted with.
// The models are text, so they ship gzip-compressed ("@crf250_frame.km" opens the
// member "crf250_frame.km.gz").
#include "content_bike_layout.h"

// The model stems of the bike definitions; "yz250f_se" paints the yz250f models.
static const char *const bike_stems[] = {"crf250", "kx250f", "rmz250", "yz250f", "cr125",
                                         "kx125",  "rm125",  "yz125",  "125sx"};

static int model_file_add(vrk_archive *archive, const bike_model_file &file) {
  byte_buffer text, gz;
  return km_write(&file.model, &text) && gzip_write(text.data(), text.size(), &gz) &&
         vrk_add(archive, (file.name + ".gz").c_str(), gz);
}

int content_bike_models_add(vrk_archive *archive) {
  std::vector<bike_model_file> files;
  for (const char *stem : bike_stems) bike_part_models(stem, &files);
  bike_wheel_models(&files);
  bike_rider_models(&files);
  for (const bike_model_file &file : files)
    if (!model_file_add(archive, file)) return 0;
  return bike_textures_add(archive);
}
