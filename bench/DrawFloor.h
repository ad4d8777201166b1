// The draw floor: the least a renderer can do to put a set of meshes on the screen, to time ours against. One
// instanced call per (mesh, colour), a plain diffuse shader, no shadows, sky, fog, culling or effects, then
// glFinish. Needs a current GL 3.3 context (a render system's window).
//
//   bench::DrawFloor floor;
//   floor.SetView(cam.projectionMatrix() * cam.worldToCameraMatrix(), {0.3f, 0.42f, 0.85f});
//   floor.Clear();
//   floor.Add(*mesh, color, model);      // per instance
//   floor.Upload();                      // once for a still set, every frame for one that changes
//   floor.Draw(1280, 720);
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace bench {

// SetView stores the camera, Add sorts instances into groups on the CPU, Upload copies their
// matrices to the GPU, and Draw issues one call per filled group. Draw takes its instance counts
// from the CPU lists but its matrices from the buffers, so Upload has to follow any Clear or Add
// before the next Draw. Constructor and destructor make GL calls themselves, so the context must
// be current for both.
class DrawFloor {
public:
  DrawFloor() {
    const char* vs =
        "#version 330 core\n"
        "layout(location = 0) in vec3 aPosition; layout(location = 1) in vec3 aNormal; layout(location = 4) in mat4 "
        "aModel;\n"
        "uniform mat4 uViewProj; out vec3 vNormal;\n"
        "void main() { vNormal = normalize(mat3(aModel) * aNormal); gl_Position = uViewProj * (aModel * "
        "vec4(aPosition, 1.0)); }\n";
    // Light runs from 0.35 facing away from the sun to 1.35 facing it, which assumes uSunDir has
    // unit length.
    const char* fs =
        "#version 330 core\n"
        "uniform vec4 uColor; uniform vec3 uSunDir; in vec3 vNormal; out vec4 oColor;\n"
        "void main() { oColor = vec4(uColor.rgb * (0.35 + max(dot(normalize(vNormal), uSunDir), 0.0)), 1.0); }\n";
    auto compile = [](GLenum type, const char* src) {
      GLuint sh = glCreateShader(type);
      glShaderSource(sh, 1, &src, nullptr);
      glCompileShader(sh);
      return sh;
    };
    mProgram = glCreateProgram();
    glAttachShader(mProgram, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(mProgram, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(mProgram);
    // These names must match the shader text: an unknown name gives -1, and GL silently ignores
    // uniforms set at -1.
    mViewProjLoc = glGetUniformLocation(mProgram, "uViewProj");
    mSunLoc = glGetUniformLocation(mProgram, "uSunDir");
    mColorLoc = glGetUniformLocation(mProgram, "uColor");
  }
  ~DrawFloor() {
    // Vertex and index buffers belong to the mesh entries, since groups of different colours share
    // them; a group owns just its vertex array and instance buffer.
    for (auto& [uid, m] : mMeshes) {
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (Group& g : mGroups) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.instances);
    }
    glDeleteProgram(mProgram);
  }
  // A copy would delete the same GL objects a second time.
  DrawFloor(const DrawFloor&) = delete;
  DrawFloor& operator=(const DrawFloor&) = delete;

  void SetView(const engine::Matrix4x4& viewProj, engine::Vector3 sunDir) {
    mViewProj = viewProj;
    mSunDir = sunDir;
  }
  // Empties every group (they and their GPU objects are kept for the next set).
  void Clear() {
    for (Group& g : mGroups) g.models.clear();
  }
  void Add(const engine::Mesh& mesh, engine::Color color, const engine::Matrix4x4& model) {
    Group& g = GroupFor(mesh, color);
    g.models.push_back(model);
  }
  void Upload() {
    for (Group& g : mGroups) {
      glBindBuffer(GL_ARRAY_BUFFER, g.instances);
      // 64 bytes is one matrix of 16 floats. Respecifying the store keeps the buffer's name, so
      // the group's vertex array stays valid as the instance count changes.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.models.size() * 64), g.models.data(), GL_STREAM_DRAW);
    }
  }
  // One frame to the window's back buffer; leaves the program and vertex array bindings as it found them
  // (our renderer caches them).
  void Draw(int width, int height) {
    GLint oldVao = 0, oldProg = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProg);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // The scissor box would limit glClear as well as the draws.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    // glClear obeys the depth mask, so with writes off the old depth would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(0.5f, 0.6f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(mProgram);
    glUniformMatrix4fv(mViewProjLoc, 1, GL_FALSE, mViewProj.m);
    glUniform3f(mSunLoc, mSunDir.x, mSunDir.y, mSunDir.z);
    for (const Group& g : mGroups) {
      // Groups emptied by Clear stay in the list.
      if (g.models.empty()) continue;
      glUniform4f(mColorLoc, g.color.r, g.color.g, g.color.b, 1);
      glBindVertexArray(g.vao);
      glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(g.models.size()));
    }
    // Blocks until the GPU is done, so a timer around Draw includes the GPU's work.
    glFinish();
    glBindVertexArray(static_cast<GLuint>(oldVao));
    glUseProgram(static_cast<GLuint>(oldProg));
  }
  size_t instanceCount() const {
    size_t n = 0;
    for (const Group& g : mGroups) n += g.models.size();
    return n;
  }

private:
  struct MeshBuffers {
    GLuint vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct Group {
    uint64_t mesh;
    engine::Color color;
    GLuint vao = 0, instances = 0;
    GLsizei indexCount = 0;
    std::vector<engine::Matrix4x4> models;
  };

  const MeshBuffers& BuffersFor(const engine::Mesh& mesh) {
    // A new uid gets a zeroed entry, and GL never hands out buffer name 0, so a nonzero vbo means
    // already built. Geometry is read once per uid; later changes under the same uid are not
    // picked up.
    MeshBuffers& b = mMeshes[mesh.uid()];
    if (b.vbo) return b;
    std::vector<float> verts;
    for (int i = 0; i < mesh.vertexCount(); ++i) {
      const engine::Vector3 p = mesh.vertices()[static_cast<size_t>(i)];
      // Vertices without a normal get straight up.
      const engine::Vector3 n =
          static_cast<size_t>(i) < mesh.normals().size() ? mesh.normals()[static_cast<size_t>(i)] : engine::Vector3{0, 1, 0};
      verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    // Submeshes are joined into one index list so that a single call draws the whole mesh: 36 and
    // 12 indices become 48.
    std::vector<uint32_t> idx;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const std::vector<uint32_t>& t = mesh.GetTriangles(s);
      idx.insert(idx.end(), t.begin(), t.end());
    }
    glGenBuffers(1, &b.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &b.ibo);
    // Binding to GL_ELEMENT_ARRAY_BUFFER here would change the index buffer of whichever vertex
    // array is bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b.ibo);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    b.indexCount = static_cast<GLsizei>(idx.size());
    return b;
  }

  Group& GroupFor(const engine::Mesh& mesh, engine::Color color) {
    for (Group& g : mGroups)
      if (g.mesh == mesh.uid() && g.color == color) return g;
    const MeshBuffers& b = BuffersFor(mesh);
    Group g{mesh.uid(), color, 0, 0, b.indexCount, {}};
    GLint oldVao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.instances);
    glBindVertexArray(g.vao);
    // The vertex array records this binding, so it must already be bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glEnableVertexAttribArray(0);
    // Each vertex is six floats, 24 bytes, with the normal starting at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    // glVertexAttribPointer captures the buffer bound at the time of the call, so the instance
    // buffer must be bound before the matrix attributes are set.
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    // A mat4 attribute fills four locations, one per 16-byte column: k = 2 is location 6 at byte
    // 32. Divisor 1 advances it per instance, not per vertex.
    for (int k = 0; k < 4; ++k) {
      glEnableVertexAttribArray(static_cast<GLuint>(4 + k));
      glVertexAttribPointer(static_cast<GLuint>(4 + k), 4, GL_FLOAT, GL_FALSE, 64,
                            reinterpret_cast<void*>(static_cast<size_t>(k) * 16));
      glVertexAttribDivisor(static_cast<GLuint>(4 + k), 1);
    }
    glBindVertexArray(static_cast<GLuint>(oldVao));
    mGroups.push_back(std::move(g));
    // The reference holds until the next push_back may move the groups; Add uses it at once.
    return mGroups.back();
  }

  GLuint mProgram = 0;
  GLint mViewProjLoc = -1, mSunLoc = -1, mColorLoc = -1;
  engine::Matrix4x4 mViewProj;
  engine::Vector3 mSunDir{0, 1, 0};
  std::unordered_map<uint64_t, MeshBuffers> mMeshes;
  std::vector<Group> mGroups;
};

}  // namespace bench
