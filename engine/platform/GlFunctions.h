/*
 * Keeps the renderer's GL entry points in a table of function pointers, generated from one list.
 * The list macro takes another macro as its argument and applies it to every row: the struct uses
 * it to declare its members, and Load uses it to look each one up by name. Because both come from
 * the same rows, a member can't be declared without also being loaded. Load has to succeed before
 * a call goes through the table. The prototypes switch is set to 0 ahead of the GL header so that
 * it gives the types and constants but declares no functions to link against.
 */
#pragma once
// The OpenGL ES 3.0 functions the renderer uses, loaded at run time through SDL (no GL library is
// linked). The same calls serve an ES 3.0 context, a desktop 3.3 core context and WebGL 2.

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace qw {

// Each row is the pointer type, the member's name and the GL symbol. The row for glClear becomes
// the member Clear of type PFNGLCLEARPROC, and a lookup of the string "glClear" in Load. The
// symbol is turned into that string as it stands, so its spelling must match GL's exactly. A new
// function needs one row and nothing else; every row but the last ends in a backslash. It must
// exist in every kind of context served, since one missing symbol fails the whole load:
// glClearDepthf, for one, is in ES 3.0 but not in core 3.3.
#define QW_GL_FUNCTIONS(X)                                                                   \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                                  \
  X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                     \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                   \
  X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                           \
  X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                        \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                            \
  X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                                              \
  X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                           \
  X(PFNGLCLEARPROC, Clear, glClear)                                                          \
  X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                           \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync, glClientWaitSync)                               \
  X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                                  \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                                  \
  X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                     \
  X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                                 \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                                  \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                                  \
  X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                     \
  X(PFNGLDELETESYNCPROC, DeleteSync, glDeleteSync)                                           \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                   \
  X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                              \
  X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                              \
  X(PFNGLDISABLEPROC, Disable, glDisable)                                                    \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                           \
  X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                     \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced)          \
  X(PFNGLENABLEPROC, Enable, glEnable)                                                       \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray)    \
  X(PFNGLFENCESYNCPROC, FenceSync, glFenceSync)                                              \
  X(PFNGLFINISHPROC, Finish, glFinish)                                                       \
  X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                              \
  X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                           \
  X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                            \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)                               \
  X(PFNGLGETERRORPROC, GetError, glGetError)                                                 \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                      \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                     \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                         \
  X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                        \
  X(PFNGLGETSTRINGPROC, GetString, glGetString)                                              \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                   \
  X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                        \
  X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                        \
  X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                           \
  X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                     \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                           \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                                  \
  X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                              \
  X(PFNGLUNIFORM2FVPROC, Uniform2fv, glUniform2fv)                                           \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv, glUniform3fv)                                           \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, glUniformMatrix3fv)                         \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                         \
  X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                           \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor)                \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)                \
  X(PFNGLVIEWPORTPROC, Viewport, glViewport)

// Every pointer starts null, and calling through a null one is undefined, so use the table only
// once Load has returned true. Load assigns in list order and stops at the first failure: if
// BindBuffer is missing from a fresh table, the three members before it are set while it and all
// later ones stay null. The struct owns nothing, so copying it copies the pointers and destroying
// it releases nothing. On Windows, pointers can depend on the context they were fetched with, so
// load with the context current.
struct GlFunctions {
// The semicolon is part of this macro, so the rows carry none. The symbol goes unused here; it is
// a parameter only because every macro given to the list receives all three columns.
#define QW_GL_MEMBER(type, name, symbol) type name = nullptr;
  // Members are laid out in the order of the rows. The helper macro is undefined straight after,
  // so it doesn't leak into the files that include this header, while QW_GL_FUNCTIONS stays
  // defined because Load expands it again.
  QW_GL_FUNCTIONS(QW_GL_MEMBER)
#undef QW_GL_MEMBER

  // Loads every function; false (with the first missing name) when one is absent.
  bool Load(void* (*getProcAddress)(const char*), const char*& missing);
};

}  // namespace qw
