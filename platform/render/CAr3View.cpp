// The ray tracer: primary rays from the camera through every pixel, shaded by the ambient
// light, the sun and every point light that the hit point sees (a shadow ray each).

#include "render/CAr3View.h"

#include "render/CAr3Doc.h"
#include "render/CAr3Light.h"
#include "render/CAr3Sun.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 mul(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(V3 a) { return std::sqrt(dot(a, a)); }
bool unit(V3 a, V3* out) {
  double l = length(a);
  if (!(l > 1e-12) || !std::isfinite(l)) return false;
  *out = mul(a, 1.0 / l);
  return true;
}

// The light model: what the surfaces reflect, the ambient share, the sun's share at full
// height, and the illuminance (lux) that shows at full brightness.
constexpr double kAlbedo = 0.8;
constexpr double kAmbient = 0.15;
constexpr double kSun = 0.75;
constexpr double kFullLux = 60.0;
constexpr double kPi = 3.14159265358979323846;
const V3 kSky{0.62, 0.72, 0.86};

uint8_t toByte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

struct Camera {
  V3 position, forward, right, up;
  double width = 1, height = 1; // parallel: model units; perspective: the image plane at distance 1
  bool perspective = false;
  double backOff = 0; // parallel rays start this far behind the position
};

RTCRayHit makeRay(V3 origin, V3 direction, float tfar) {
  RTCRayHit rh{};
  rh.ray.org_x = static_cast<float>(origin.x);
  rh.ray.org_y = static_cast<float>(origin.y);
  rh.ray.org_z = static_cast<float>(origin.z);
  rh.ray.dir_x = static_cast<float>(direction.x);
  rh.ray.dir_y = static_cast<float>(direction.y);
  rh.ray.dir_z = static_cast<float>(direction.z);
  rh.ray.tnear = 0.0f;
  rh.ray.tfar = tfar;
  rh.ray.mask = 0xFFFFFFFFu;
  rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rh.hit.primID = RTC_INVALID_GEOMETRY_ID;
  return rh;
}

bool occluded(RTCScene scene, V3 origin, V3 direction, float tfar, long long* rays) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRay ray = makeRay(origin, direction, tfar).ray;
  rtcOccluded1(scene, &context, &ray);
  ++*rays;
  return ray.tfar < 0.0f; // set to -inf when something is in the way
}

// The camera of a raytrace: its frame, the size of the image it sees and, for parallel rays,
// how far behind the position they start, so that they begin outside the whole model.
Camera cameraOf(bool perspective, const double position[3], const double direction[3],
                int imageWidth, int imageHeight, double lensAngle, double width, double extent) {
  Camera cam;
  cam.perspective = perspective;
  cam.position = {position[0], position[1], position[2]};
  if (!unit({direction[0], direction[1], direction[2]}, &cam.forward)) cam.forward = {0, 1, 0};
  // The image's up is the model's up unless the camera looks along it.
  V3 worldUp = std::fabs(cam.forward.z) > 0.999 ? V3{0, 1, 0} : V3{0, 0, 1};
  if (!unit(cross(cam.forward, worldUp), &cam.right)) cam.right = {1, 0, 0};
  cam.up = cross(cam.right, cam.forward);
  const double aspect = static_cast<double>(imageHeight) / imageWidth;
  if (cam.perspective) {
    double angle = std::clamp(lensAngle, 1e-3, 3.0);
    cam.width = 2.0 * std::tan(angle / 2.0);
  } else {
    cam.width = width > 0 && std::isfinite(width) ? width : 1.0;
  }
  cam.height = cam.width * aspect;
  cam.backOff = 2.0 * (extent * std::sqrt(3.0) + length(cam.position)) + 1.0;
  return cam;
}

// The ray through the point (u, v) of the image, each from -0.5 to 0.5 (right, up).
void primaryRay(const Camera& cam, double u, double v, V3* origin, V3* direction) {
  const V3 across = add(mul(cam.right, u * cam.width), mul(cam.up, v * cam.height));
  if (cam.perspective) {
    *origin = cam.position;
    if (!unit(add(cam.forward, across), direction)) *direction = cam.forward;
  } else {
    *direction = cam.forward;
    *origin = sub(add(cam.position, across), mul(*direction, cam.backOff));
  }
}

// What a raytrace sees of the document: the geometry, its size, and the lights.
struct Scene {
  RTCScene geometry = nullptr;
  double extent = 0;
  double metres = 1; // model units to metres, for the falloff of point lights
  V3 sunDir{0, 0, 1};
  bool sunUp = false;
  std::vector<const CAr3PointLight*> lights;
  double ambient = kAmbient;
  V3 sky = kSky;
};

Scene sceneOf(CAr3Doc& doc) {
  Scene scene;
  scene.geometry = doc.GetScene();
  scene.extent = doc.GetExtent();
  scene.metres = doc.GetScale() > 0 ? doc.GetScale() : 1.0;
  const CAr3Environment& environment = doc.GetEnvironment();
  scene.ambient = environment.ambient;
  scene.sky = {environment.background[0], environment.background[1], environment.background[2]};
  if (const CAr3Sun* sun = doc.GetSun()) {
    double d[3];
    sun->GetDirection(d);
    scene.sunDir = {d[0], d[1], d[2]};
    scene.sunUp = sun->IsUp();
  }
  scene.lights = doc.GetPointLights();
  return scene;
}

// The light that reaches a surface point with the given normal: the ambient share, the sun
// and every point light that it faces and sees.
double lightAt(const Scene& scene, V3 start, V3 normal, long long* rays) {
  const float far = std::numeric_limits<float>::infinity();
  double light = scene.ambient;
  if (scene.sunUp) {
    double facing = dot(normal, scene.sunDir);
    if (facing > 0 && !occluded(scene.geometry, start, scene.sunDir, far, rays))
      light += kSun * facing;
  }
  for (const CAr3PointLight* point : scene.lights) {
    const double* p = point->GetPosition();
    V3 toLight = sub(V3{p[0], p[1], p[2]}, start);
    double d = length(toLight);
    V3 l;
    if (!unit(toLight, &l)) continue;
    double facing = dot(normal, l);
    if (facing <= 0) continue;
    if (occluded(scene.geometry, start, l, static_cast<float>(d), rays)) continue;
    double dm = std::max(d * scene.metres, 0.05);
    double lux = point->GetLumens() / (4.0 * kPi * dm * dm);
    light += facing * lux / kFullLux;
  }
  return light;
}

// The colour a primary ray sees: the sky, or the lit surface it hits first.
V3 shade(const Scene& scene, V3 origin, V3 direction, long long* rays) {
  if (!scene.geometry) return scene.sky;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit rh = makeRay(origin, direction, std::numeric_limits<float>::infinity());
  rtcIntersect1(scene.geometry, &context, &rh);
  ++*rays;
  if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return scene.sky;
  V3 normal{rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z};
  unit(normal, &normal);
  if (dot(normal, direction) > 0) normal = mul(normal, -1.0); // the side facing the camera
  const V3 hit = add(origin, mul(direction, rh.ray.tfar));
  const double lift = 1e-4 * (1.0 + scene.extent);
  const double grey = kAlbedo * lightAt(scene, add(hit, mul(normal, lift)), normal, rays);
  return {grey, grey, grey};
}

} // namespace

CAr3View::CAr3View(CAr3Doc* doc, const unsigned short* name) : m_pDoc(doc) {
  if (name)
    for (const unsigned short* c = name; *c; ++c) m_name.push_back(static_cast<char16_t>(*c));
}

CAr3View::~CAr3View() = default;

void CAr3View::SetImageSize(int width, int height) {
  m_imageWidth = std::max(width, 0);
  m_imageHeight = std::max(height, 0);
}

void CAr3View::SetViewDirection(double x, double y, double z) {
  m_direction[0] = x;
  m_direction[1] = y;
  m_direction[2] = z;
}

void CAr3View::SetPosition(double x, double y, double z) {
  m_position[0] = x;
  m_position[1] = y;
  m_position[2] = z;
}

void CAr3View::StopRaytracing(int) {
  if (m_running) m_stopRequested = true;
}

const Ar3Image& CAr3View::DisplayRaytracingInWindow(void*) {
  ++m_displayed;
  return m_image;
}

bool CAr3View::SaveImage(const std::string& pngPath, std::string* failure) const {
  return m_image.writePng(pngPath, failure);
}

bool CAr3View::StartRaytracing(Ar3ProgressCallback callback, void* data, int, void*) {
  if (m_running || !m_pDoc || m_imageWidth <= 0 || m_imageHeight <= 0) return false;
  if (m_mode != kParallel && m_mode != kPerspective) return false;

  const Scene scene = sceneOf(*m_pDoc);
  const Camera cam = cameraOf(m_mode == kPerspective, m_position, m_direction, m_imageWidth,
                              m_imageHeight, m_lensAngle, m_width, scene.extent);

  m_image = Ar3Image(m_imageWidth, m_imageHeight);
  m_running = true;
  m_stopRequested = false;
  m_complete = false;
  m_rays = 0;

  const int tilesX = (m_imageWidth + kTileSize - 1) / kTileSize;
  const int tilesY = (m_imageHeight + kTileSize - 1) / kTileSize;
  const int tiles = tilesX * tilesY;
  for (int tile = 0; tile < tiles; ++tile) {
    if (m_stopRequested) {
      m_running = false;
      if (callback) callback(-1, static_cast<float>(tile) / tiles, data);
      return true;
    }
    const int x0 = (tile % tilesX) * kTileSize, y0 = (tile / tilesX) * kTileSize;
    const int x1 = std::min(x0 + kTileSize, m_imageWidth),
              y1 = std::min(y0 + kTileSize, m_imageHeight);
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) {
        const double u = (px + 0.5) / m_imageWidth - 0.5;  // right
        const double v = 0.5 - (py + 0.5) / m_imageHeight; // up
        V3 origin, direction;
        primaryRay(cam, u, v, &origin, &direction);
        const V3 colour = shade(scene, origin, direction, &m_rays);
        m_image.setPixel(px, py, toByte(colour.x), toByte(colour.y), toByte(colour.z));
      }
    if (callback) callback(1, static_cast<float>(tile + 1) / tiles, data);
  }
  m_running = false;
  m_complete = true;
  if (callback) callback(2, 1.0f, data);
  return true;
}
