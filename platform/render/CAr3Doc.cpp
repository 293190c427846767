/*
 * Collects triangles in flat arrays and turns them into an Embree scene only when GetScene is
 * called. A change of geometry marks the scene stale, and the next GetScene releases it and builds
 * another, so a scene pointer should not be kept across such changes. The sun and the lights are
 * held by raw pointers that the document owns and deletes. All documents share one device.
 */
#include "render/CAr3Doc.h"

#include "tarnel/AString.h"

#include <unistd.h>

#include "render/CAr3Light.h"
#include "render/CAr3Sun.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

RTCDeviceTy* ar3Device() {
  // Made on first use and kept for the life of the process.
  static RTCDevice device = [] {
    RTCDevice d = rtcNewDevice("threads=1");
    // If this throws, the static stays uninitialised and the next call tries again.
    if (!d) throw std::runtime_error("the ray-tracing device could not be made");
    return d;
  }();
  return device;
}

CAr3Toolkit& CAr3Toolkit::Get() {
  static CAr3Toolkit toolkit;
  return toolkit;
}

CAr3Doc::CAr3Doc() = default;

CAr3Doc::~CAr3Doc() {
  // The toolkit may still point at this document, and would be left with a dangling pointer.
  CAr3Toolkit::Get().ForgetDocument(this);
  releaseScene();
  RemoveAllLights();
  delete m_pSun;
}

void CAr3Doc::SetSun(CAr3Sun* sun) {
  // Setting the same sun again must do nothing; otherwise it would be deleted and then kept.
  if (sun == m_pSun) return;
  delete m_pSun;
  m_pSun = sun;
}

void CAr3Doc::AddLight(CAr3Light* light) {
  // A light may be added only once, since RemoveAllLights deletes each entry.
  if (light) m_lights.push_back(light);
}

void CAr3Doc::RemoveAllLights() {
  for (CAr3Light* light : m_lights) delete light;
  m_lights.clear();
}

std::vector<const CAr3PointLight*> CAr3Doc::GetPointLights() const {
  std::vector<const CAr3PointLight*> out;
  for (const CAr3Light* light : m_lights)
    if (auto* point = dynamic_cast<const CAr3PointLight*>(light)) out.push_back(point);
  return out;
}

void CAr3Doc::RemoveAllGeometry() {
  m_vertices.clear();
  m_indices.clear();
  m_elements.clear();
  m_extent = 0.0;
  m_sceneDirty = true;
}

void CAr3Doc::addRenderPolygon(const Vec3* points, int count, ElementId element) {
  if (!points || count < 3) return;
  // Each triangle joins point 0 to the next edge, giving count - 2 of them: five points give
  // (0,1,2), (0,2,3) and (0,3,4).
  for (int i = 1; i + 1 < count; ++i) {
    const double a[3] = {points[0].x, points[0].y, points[0].z};
    const double b[3] = {points[i].x, points[i].y, points[i].z};
    const double c[3] = {points[i + 1].x, points[i + 1].y, points[i + 1].z};
    AddTriangle(a, b, c, element.asInt());
  }
}

void CAr3Doc::AddTriangle(const double* a, const double* b, const double* c, int32_t element) {
  for (const double* p : {a, b, c}) {
    // A point that is not finite would poison the whole scene's bounds: the triangle goes.
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(p[k])) return;
  }
  // Storing starts only after all three points have passed, so the arrays never hold part of a
  // triangle.
  for (const double* p : {a, b, c}) {
    // Taken before the point's own floats are added, so it is that point's number. Corners are not
    // shared: the second triangle gets 3, 4 and 5.
    m_indices.push_back(static_cast<uint32_t>(m_vertices.size() / 3));
    for (int k = 0; k < 3; ++k) {
      m_vertices.push_back(static_cast<float>(p[k]));
      m_extent = std::max(m_extent, std::fabs(p[k]));
    }
  }
  m_elements.push_back(element);
  m_sceneDirty = true;
}

void CAr3Doc::releaseScene() {
  if (m_scene) rtcReleaseScene(m_scene);
  m_scene = nullptr;
}

RTCSceneTy* CAr3Doc::GetScene() {
  if (!m_sceneDirty) return m_scene;
  releaseScene();
  m_sceneDirty = false;
  // The stale mark is already cleared, so later calls on an empty document return the null m_scene
  // at once.
  if (m_elements.empty()) return nullptr;
  RTCDevice device = ar3Device();
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  const size_t vertexCount = m_vertices.size() / 3;
  auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
      geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertexCount));
  std::copy(m_vertices.begin(), m_vertices.end(), vertices);
  // One index triple per entry of m_elements, in the same order, so the primitive number of a hit
  // is also the index for GetTriangleElement.
  auto* indices = static_cast<unsigned*>(
      rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                              3 * sizeof(unsigned), m_elements.size()));
  std::copy(m_indices.begin(), m_indices.end(), indices);
  rtcCommitGeometry(geometry);
  rtcAttachGeometry(scene, geometry);
  // The scene took its own reference when the geometry was attached. This drops the local one, and
  // the geometry then goes with the scene.
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene);
  m_scene = scene;
  return m_scene;
}

bool CAr3Toolkit::Init(const std::wstring& support, const std::wstring& bin,
                       const std::wstring& uni) {
  for (const std::wstring* folder : {&support, &bin, &uni}) {
    // For a folder, X_OK is the right to reach the files inside it; R_OK alone only allows
    // listing.
    const std::string path = toUtf8(*folder);
    if (::access(path.c_str(), R_OK | X_OK) != 0) return false;
  }
  m_initialised = ar3Device() != nullptr;
  return m_initialised;
}
