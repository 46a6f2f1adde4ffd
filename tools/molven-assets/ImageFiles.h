// Writers of the three image files the player reads (8-bit indexed PNG, XYZ and BMP) and the
// small byte helpers of the generators. They need nothing but the standard library, so the
// resource generator, which the engine itself depends on, can use them too.
#pragma once

#include "Canvas.h"

#include <string>

std::string EncodePng(const TCanvas& image);
std::string EncodeXyz(const TCanvas& image);
std::string EncodeBmp(const TCanvas& image);
// Picks the encoder by the file's extension (".png", ".xyz" or ".bmp").
std::string EncodeImage(const TCanvas& image, const std::string& fileName);

// Writes a file, making its folders; throws std::runtime_error when it cannot.
void WriteBytes(const std::string& path, const std::string& bytes);

void PutLe16(std::string& out, unsigned v);
void PutLe32(std::string& out, unsigned long v);
void PutBe16(std::string& out, unsigned v);
void PutBe32(std::string& out, unsigned long v);
