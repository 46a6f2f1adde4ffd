// Writers of XYZ and 8-bit BMP files and the small byte helpers of the generators. They need
// nothing but the standard library, so the resource art generator, which the engine's library
// itself depends on, can use them; the asset generator writes PNG and XYZ through the engine.
#pragma once

#include "Canvas.h"

#include <string>

std::string EncodeXyz(const TCanvas& image);
std::string EncodeBmp(const TCanvas& image);

// Writes a file, making its folders; throws std::runtime_error when it cannot.
void WriteBytes(const std::string& path, const std::string& bytes);

void PutLe16(std::string& out, unsigned v);
void PutLe32(std::string& out, unsigned long v);
void PutBe16(std::string& out, unsigned v);
void PutBe32(std::string& out, unsigned long v);
