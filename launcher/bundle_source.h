// Connects the asset loader to the launcher's bundle opening: bundles are
// then taken from a loose file, else from inside the data file "res" at their
// record's offset, else from the path as given (Versions::LoadBundleFromFile).
// The app calls InstallVersionsBundleSource() before the loader's Initialize;
// tests may install it on a loader of their own. Main thread only.
#pragma once

#include "assets/asset_loader.h"
#include "assets/bundle_source.h"

namespace rovane::launcher {

// Versions::LoadBundleFromFile / LoadBundleFromFileAsync as a bundle source.
assets::BundleSource VersionsBundleSource();
// Installs it on `loader` (by default the process-wide loader).
void InstallVersionsBundleSource(assets::AssetLoader& loader);
void InstallVersionsBundleSource();

}  // namespace rovane::launcher
